// Importers and exporters: what a plugin may register, and runs on a file the user chose, which reach that file
// alone and only while they run.
#include <gtest/gtest.h>

#include <expected>
#include <set>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "model/Model.h"
#include "plugins/plugincontract/FormatExtensions.h"

namespace plugins::testing {
namespace {

// Each command makes one registration; the formats' functions leave traces the tests read back.
constexpr std::string_view kFormats = R"(
const noop = () => {};
export function activate(context) {
  context.registerImporter({ id: "csv", name: "CSV Table", extensions: [".CSV", "txt"], import(file) {
    context.documentData.set(file.readText());
    if (file.name === "fails.csv") throw new Error("bad row");
    if (file.name === "writes.csv") file.writeText("overwritten");
  } });
  context.registerExporter({ id: "csv", name: "CSV Table", extensions: ["csv"], export(file) {
    globalThis.kept = file;
    file.writeText("exported " + file.name);
    // Nothing but the chosen file is in reach: the data folder needs its own grant.
    if (file.name === "escape.csv") context.files.data.writeText("../../escaped.txt", "x");
  } });
  context.registerExporter({ id: "later", name: "Later", extensions: ["txt"], export: async () => {} });
  const cases = {
    again: () => context.registerImporter({ id: "csv", name: "Again", extensions: ["csv"], import: noop }),
    skp: () => context.registerExporter({ id: "mesh", name: "Mesh", extensions: ["obj", "skp"], export: noop }),
    qrvl: () => context.registerImporter({ id: "own", name: "Own", extensions: ["qrvl"], import: noop }),
    notObject: () => context.registerImporter(5),
    badId: () => context.registerExporter({ id: "a b", name: "A", extensions: ["a"], export: noop }),
    noFunction: () => context.registerImporter({ id: "a", name: "A", extensions: ["a"], export: noop }),
    noExtensions: () => context.registerExporter({ id: "a", name: "A", extensions: [], export: noop }),
    badExtension: () => context.registerExporter({ id: "a", name: "A", extensions: ["a.b"], export: noop }),
    badName: () => context.registerExporter({ id: "a", name: 5, extensions: ["a"], export: noop }),
    fill: () => { for (let i = 0; i < 46; ++i) context.registerExporter({ id: `e${i}`, name: "E", extensions: ["e"],
      export: noop }); },
    oneMore: () => context.registerImporter({ id: "last", name: "Last", extensions: ["l"], import: noop }),
    extraImporter: () => context.registerImporter({ id: "x1", name: "X", extensions: ["x"], import: noop }),
    extraExporter: () => context.registerExporter({ id: "x2", name: "X", extensions: ["x"], export: noop }),
    dialog: () => context.files.save({ name: "x.csv" }),
    reuse: () => globalThis.kept.writeText("again"),
    data: () => context.showMessage(JSON.stringify(context.documentData.get() ?? null)),
  };
  for (const [id, run] of Object.entries(cases)) context.registerCommand({ id, title: id, run });
}
)";

// Installs the one script plugin above and drives it from two sides. RunFormat calls its importers
// and exporters the way the host does for a chosen file, while Run calls its commands, which make
// further registrations or report state. Results are read back from the plugin's status, the
// host's messages, the files under root_ and the document data.
class FileFormatTest : public HostFixture {
 protected:
  // The base set-up comes first because it creates root_ and the host, and the plugin must be on
  // disk before LoadFolder scans for it. An error in activate fails the assertion, and gtest then
  // skips the test body, so no test runs against half-registered formats.
  void SetUp() override {
    HostFixture::SetUp();
    WritePlugin("formats", kFormats);
    LoadFolder();
    ASSERT_EQ(StatusOf("formats").error, std::nullopt);
  }
  // Ties a run to the plugin and to the model open at this moment. The tests take one early, or
  // alter its fields, to imitate a request that has become stale by the time it runs.
  PluginOrigin Origin() { return host_->MakeOrigin("formats", document_.GetModel().GetSerial()); }
  // The run's error message, or "" when it succeeded.
  std::string RunFormat(const PluginOrigin& origin, std::string_view id, bool exporter, const fs::path& path) {
    scripting::RunResult run = host_->RunFileFormat(document_, origin, id, exporter, path, Options());
    // Script errors carry a stack after the first line, so only that line is kept for exact
    // comparison.
    return run ? std::string() : FirstLine(run.error().message);
  }
  // Reads the document data through the plugin's own "data" command, which shows it as JSON. A
  // stored string therefore comes back with its quotes, and data that was never set comes back as
  // null. This also takes the waiting messages, so a test that wants to check those must take them
  // first.
  std::string DocumentData() {
    EXPECT_EQ(Run("formats", "data"), "");
    const std::vector<std::string> messages = host_->TakeMessages();
    return messages.empty() ? std::string() : messages.back();
  }
  // The direction is part of the key because an importer and an exporter may share an id, as the
  // two "csv" formats do.
  std::vector<std::string> FormatKeys() {
    std::vector<std::string> keys;
    for (const PluginFileFormat& format : StatusOf("formats").file_formats) {
      keys.push_back((format.exporter ? "export/" : "import/") + format.id);
    }
    return keys;
  }
};

TEST_F(FileFormatTest, RegistrationsAreCheckedAndRecordedInOrder) {
  // The importer was registered with ".CSV" and "txt" but is listed with "csv": the leading dot is
  // dropped and the letters are lowered. The order is that of the calls in activate.
  const std::vector<PluginFileFormat> initial = {
      {"csv", "CSV Table", {"csv", "txt"}, false},
      {"csv", "CSV Table", {"csv"}, true},
      {"later", "Later", {"txt"}, true},
  };
  EXPECT_EQ(StatusOf("formats").file_formats, initial);

  struct Case {
    std::string command;
    std::string error;
  };
  // The "skp" command asks for "obj" as well, which would be fine alone, so it shows that one
  // claimed extension refuses the whole registration. The "noFunction" command passes an export
  // function to registerImporter, which needs one named import.
  const std::vector<Case> cases = {
      {"again", "TypeError: This plugin already has an importer 'csv'"},
      {"skp", "TypeError: Quarvel reads and writes .skp files itself; plugins can't claim them"},
      {"qrvl", "TypeError: Quarvel reads and writes .qrvl files itself; plugins can't claim them"},
      {"notObject", "TypeError: registerImporter expects a definition object"},
      {"badId", "TypeError: Format ids are letters, digits, dots, dashes or underscores"},
      {"noFunction", "TypeError: registerImporter needs an import function"},
      {"noExtensions", "TypeError: registerExporter needs the extensions of its files, such as [\"stl\"]"},
      {"badExtension", "TypeError: File extensions are letters and digits, such as \"stl\""},
      {"badName", "TypeError: Format names must be strings"},
  };
  for (const Case& each : cases) EXPECT_EQ(FirstLine(Run("formats", each.command)), each.error) << each.command;
  // Refused registrations leave nothing behind, not even the acceptable part of a list.
  EXPECT_EQ(StatusOf("formats").file_formats, initial);
}

// The host reads the list the prelude checked; whatever text arrives gives a list or the plugin's TypeError message.
TEST(FormatExtensionsTest, AListOfStringsOrTheMessage) {
  // The expected side holds either the list or the error text, so one comparison covers both
  // outcomes.
  struct Case {
    std::string_view text;
    std::expected<std::vector<std::string>, std::string> read;
  };
  const std::string not_json = "Extensions must be JSON values";
  const std::string not_string = "Expected a string";
  // An empty list is valid here although registerExporter refuses one, so that rule isn't the
  // parser's. Text that isn't JSON, including no text, gives one message. Valid JSON of the wrong
  // shape, such as a lone string, an object or a nested list, gives the other.
  const Case cases[] = {
      {R"(["stl", "obj"])", std::vector<std::string>{"stl", "obj"}},
      {"[]", std::vector<std::string>{}},
      {"[", std::unexpected(not_json)},
      {"", std::unexpected(not_json)},
      {R"("stl")", std::unexpected(not_string)},
      {R"({"stl": 1})", std::unexpected(not_string)},
      {R"(["stl", 5])", std::unexpected(not_string)},
      {R"([["stl"]])", std::unexpected(not_string)},
  };
  for (const Case& each : cases) EXPECT_EQ(plugincontract::ParseFormatExtensions(each.text), each.read) << each.text;
}

// Importers and exporters count towards one shared limit. Activation registers 3 formats and
// "fill" adds 46, which makes 49, so exactly one more fits.
TEST_F(FileFormatTest, FiftyFormatsAtMostWhateverTheKindWithADuplicateReportedFirst) {
  const std::string limit = "RangeError: A plugin may register at most 50 file formats";
  EXPECT_EQ(Run("formats", "fill"), "");
  EXPECT_EQ(FormatKeys().size(), 49u);
  EXPECT_EQ(Run("formats", "oneMore"), "");
  EXPECT_EQ(FormatKeys().size(), 50u);
  EXPECT_EQ(FirstLine(Run("formats", "extraImporter")), limit);
  EXPECT_EQ(FirstLine(Run("formats", "extraExporter")), limit);
  // The list is full and the id is taken, so both errors would apply. The duplicate is the one
  // reported.
  EXPECT_EQ(FirstLine(Run("formats", "oneMore")), "TypeError: This plugin already has an importer 'last'");
  EXPECT_EQ(FormatKeys().size(), 50u);

  // Stopping empties the list; the next start registers its formats again.
  ASSERT_TRUE(host_->SetEnabled(document_, "formats", false, Options()));
  // The status still exists for a plugin that is off, but without formats.
  EXPECT_TRUE(StatusOf("formats").file_formats.empty());
  ASSERT_TRUE(host_->SetEnabled(document_, "formats", true, Options()));
  EXPECT_EQ(FormatKeys(), (std::vector<std::string>{"import/csv", "export/csv", "export/later"}));
  // Again 3 + 46 = 49, and this time an exporter takes the last place, so the importer is the one
  // turned away.
  EXPECT_EQ(Run("formats", "fill"), "");
  EXPECT_EQ(Run("formats", "extraExporter"), "");
  EXPECT_EQ(FirstLine(Run("formats", "extraImporter")), limit);
  // The importer "last" went away with the restart, so the same command now meets the limit and
  // not the duplicate check.
  EXPECT_EQ(FirstLine(Run("formats", "oneMore")), limit);
}

TEST_F(FileFormatTest, AnExportWritesTheChosenFileWithAGrantThatEndsWithTheRun) {
  const fs::path out = root_ / "out.csv";
  // A listing taken before the first export, to compare with the folder at the end and catch any
  // stray file.
  const std::vector<fs::path> before(fs::directory_iterator(root_), {});
  EXPECT_EQ(RunFormat(Origin(), "csv", true, out), "");
  EXPECT_EQ(Get(out), "exported out.csv");
  EXPECT_TRUE(host_->TakeMessages().empty());
  // The plugin kept the file object, but its grant went with the run.
  EXPECT_EQ(FirstLine(Run("formats", "reuse")),
            "ReferenceError: This file is no longer available; ask the user for it again");
  // The refused write left the earlier contents alone.
  EXPECT_EQ(Get(out), "exported out.csv");
  // No dialog permission is needed for a run, and none is gained by one.
  EXPECT_TRUE(FirstLine(Run("formats", "dialog")).starts_with("PermissionError: "));

  // Reaching past the chosen file is refused, and the export reports it.
  EXPECT_NE(RunFormat(Origin(), "csv", true, root_ / "escape.csv"), "");
  // The plugin's data folder would be plugin-data/formats under root_, so two steps up from it
  // lead to root_ itself. That is where an escaped file would appear.
  EXPECT_FALSE(fs::exists(root_ / "escaped.txt"));
  // The refusal comes before the data folder is even created.
  EXPECT_FALSE(fs::exists(data_dir()));
  const std::vector<std::string> messages = host_->TakeMessages();
  // Must stop the test when it fails, because front() on an empty list is undefined.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages.front().starts_with("Plugin formats: ")) << messages.front();
  std::vector<fs::path> after(fs::directory_iterator(root_), {});
  std::erase(after, out);
  // The exporter writes its chosen file before it reaches further, so that file isn't a stray.
  // Erasing a path that isn't in the list does nothing.
  std::erase(after, root_ / "escape.csv");
  // Directory iteration has no fixed order, so the listings are compared as sets.
  EXPECT_EQ(std::set<fs::path>(after.begin(), after.end()), std::set<fs::path>(before.begin(), before.end()));
}

TEST_F(FileFormatTest, AnImportReadsTheFileAsOneStepAndLeavesTheModelAsItWasWhenItFails) {
  Put(root_ / "in.csv", "1,2");
  Put(root_ / "fails.csv", "3,4");
  Put(root_ / "writes.csv", "5,6");
  EXPECT_EQ(RunFormat(Origin(), "csv", false, root_ / "in.csv"), "");
  // This value is the baseline for the failing imports below, which must bring it back.
  EXPECT_EQ(DocumentData(), "\"1,2\"");

  struct Case {
    std::string file;
    std::string error;
  };
  // Both files make the importer set the document data first and fail afterwards, so there is
  // something to undo each time.
  const std::vector<Case> cases = {
      {"fails.csv", "Error: bad row"},
      {"writes.csv", "TypeError: The user chose this file to open; ask with context.files.save to write a file"},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(RunFormat(Origin(), "csv", false, root_ / each.file), each.error);
    // Taken before DocumentData, which would otherwise take the failure message along with its
    // own.
    std::vector<std::string> messages = host_->TakeMessages();
    ASSERT_EQ(messages.size(), 1u) << each.file;
    EXPECT_EQ(FirstLine(messages.front()), "Plugin formats: " + each.error);
    // The import's operation was not committed: the data it set is gone.
    EXPECT_EQ(DocumentData(), "\"1,2\"") << each.file;
  }
  // An import may only read, so the file the plugin tried to overwrite keeps its bytes.
  EXPECT_EQ(Get(root_ / "writes.csv"), "5,6");
}

TEST_F(FileFormatTest, RunsThatNoLongerFitAreRefusedWithoutCallingThePlugin) {
  const fs::path out = root_ / "out.csv";
  struct Case {
    std::string label;
    PluginOrigin origin;
    std::string format;
    bool exporter;
    std::string error;
    // What the user gets to see besides the returned error. It is empty where the plugin or format
    // wasn't found, since those refusals go to the caller alone.
    std::vector<std::string> messages;
  };
  PluginOrigin other_model = Origin();
  // A different serial is enough to look like another model, without opening one.
  other_model.serial += 1;
  PluginOrigin unknown = Origin();
  unknown.plugin_id = "nobody";
  // The "later" format exists only as an exporter, so asking for it as an importer shows that the
  // lookup goes by direction as well as by id.
  const std::vector<Case> cases = {
      {"unknown plugin", unknown, "csv", true, "No plugin 'nobody' is running", {}},
      {"unknown format", Origin(), "tsv", true, "Plugin formats has no exporter 'tsv'", {}},
      {"other direction", Origin(), "later", false, "Plugin formats has no importer 'later'", {}},
      {"another model",
       other_model,
       "csv",
       true,
       "Plugin formats: the export was dropped because another model opened",
       {"Plugin formats: the export was dropped because another model opened"}},
      {"asynchronous",
       Origin(),
       "later",
       true,
       "TypeError: Importers and exporters must be synchronous: don't use async functions or await",
       {"Plugin formats: TypeError: Importers and exporters must be synchronous: don't use async functions or await"}},
  };
  for (const Case& each : cases) {
    std::string message = RunFormat(each.origin, each.format, each.exporter, out);
    EXPECT_EQ(message, each.error) << each.label;
    std::vector<std::string> messages = host_->TakeMessages();
    // Messages may carry a stack too, so they are cut to the first line like the returned errors.
    for (std::string& line : messages) line = FirstLine(line);
    EXPECT_EQ(messages, each.messages) << each.label;
  }
  // The csv exporter writes its file at once, so a missing file shows that none of the refused csv
  // runs reached it.
  EXPECT_FALSE(fs::exists(out));

  // Made before a restart: the new start never sees it.
  const PluginOrigin before_restart = Origin();
  ASSERT_TRUE(host_->SetEnabled(document_, "formats", false, Options()));
  // While it is off, an installed plugin gets the same answer as an unknown one.
  EXPECT_EQ(RunFormat(before_restart, "csv", true, out), "No plugin 'formats' is running");
  ASSERT_TRUE(host_->SetEnabled(document_, "formats", true, Options()));
  // The id and the model still match here, so only the new start tells this origin from a current
  // one.
  EXPECT_EQ(RunFormat(before_restart, "csv", true, out),
            "Plugin formats: the export was dropped because the plugin restarted");
  // Just one message: the refusal while the plugin was off added none.
  EXPECT_EQ(host_->TakeMessages(),
            std::vector<std::string>{"Plugin formats: the export was dropped because the plugin restarted"});
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace plugins::testing
