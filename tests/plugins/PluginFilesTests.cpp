// The plugins' JSON files: the state file "extensions.json", settings files, and paths a plugin names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "plugins/extensions/ExtensionsState.h"
#include "plugins/extensions/PluginFiles.h"
#include "plugins/extensions/PluginSettings.h"

namespace extensions {
namespace {

namespace fs = std::filesystem;

// Each test works in a temporary folder of its own, named after the process and the test so that
// parallel runs don't meet.
class PluginFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("quarvel-plugin-files-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Replaces the file's contents but doesn't create parent folders; a test that needs one makes it
  // first.
  static void Put(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  // Returns the whole file as bytes. A missing file gives an empty string, so tests that care
  // about the difference check that the file exists.
  static std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path folder_;
};

TEST_F(PluginFilesTest, MissingOrEmptyObjectGivesTheDefaultQuietly) {
  std::vector<std::string> warnings;
  const fs::path path = folder_ / "extensions.json";
  // Reading a missing file gives the defaults and must not create it, as the next line checks.
  EXPECT_EQ(ReadExtensionsFile(path, warnings), ExtensionsState{});
  EXPECT_FALSE(fs::exists(path));
  Put(path, "{}");
  EXPECT_EQ(ReadExtensionsFile(path, warnings), ExtensionsState{});
  fs::remove(path);
  // A folder in the file's place is treated like a missing file: it gives no warning and is not
  // moved aside.
  fs::create_directory(path);
  EXPECT_EQ(ReadExtensionsFile(path, warnings), ExtensionsState{});
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(PluginFilesTest, DamagedStateFilesAreSetAside) {
  const fs::path path = folder_ / "extensions.json";
  const fs::path aside = folder_ / "extensions.json.damaged";
  // An earlier damaged copy is already there, so the first pass also shows that a newer one
  // replaces it.
  Put(aside, "older");
  // Covers an empty file, JSON that is valid but not an object, a trailing comment and text that
  // is cut off.
  for (const char* damaged : {"", "[]", "null", "{} // note", "{\"disabled\": [", "\"text\""}) {
    Put(path, damaged);
    std::vector<std::string> warnings;
    EXPECT_EQ(ReadExtensionsFile(path, warnings), ExtensionsState{});
    EXPECT_EQ(warnings, std::vector<std::string>{"The extensions file was damaged, so plugins start as if newly "
                                                 "added, with nothing granted. It is kept as " +
                                                 aside.string() + "."})
        << damaged;
    // The file is moved, not copied, so the next read finds nothing there and starts from the
    // defaults without repeating the warning.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Get(aside), damaged);
  }
}

TEST_F(PluginFilesTest, SkipsValuesOfTheWrongType) {
  const fs::path path = folder_ / "extensions.json";
  // Here the file as a whole is valid and only some values have the wrong type. Those are skipped
  // one by one without a warning, and the file isn't set aside.
  Put(path, R"({"disabled": ["a", 3, "b"], "openPanels": "p", "reloadOnChange": "yes", "catalog": 5,
    "pins": {"a": {"1.0": "d1", "2.0": 7}, "b": "x", "c": {"1": false}},
    "installed": {"f": "d", "g": null},
    "granted": {"ok": {"files.dialog": true}, "bad": {"files.dialog": "yes"}, "none": {}, "odd": []},
    "unknown": 1})");
  std::vector<std::string> warnings;
  const ExtensionsState state = ReadExtensionsFile(path, warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(state.disabled, (std::set<std::string, std::less<>>{"a", "b"}));
  EXPECT_TRUE(state.open_panels.empty());
  EXPECT_FALSE(state.reload_on_change);
  EXPECT_EQ(state.catalog, "");
  // Only "a" keeps an entry. "b" isn't an object, and "c" has no version with a text digest, so it
  // is left out rather than kept empty.
  ASSERT_EQ(state.pins.size(), 1u);
  EXPECT_EQ(FindPin(state, "a", "1.0"), "d1");
  EXPECT_EQ(FindPin(state, "a", "2.0"), std::nullopt);
  EXPECT_EQ(FindPin(state, "b", "1.0"), std::nullopt);
  EXPECT_EQ(state.installed, (std::map<std::string, std::string, std::less<>>{{"f", "d"}}));
  // "bad" and "odd" can't be read as permission sets and are dropped, so nothing is granted to
  // them. "none" is a valid empty set and keeps its entry.
  ASSERT_EQ(state.granted.size(), 2u);
  EXPECT_TRUE(state.granted.at("ok").files_dialog);
  EXPECT_TRUE(state.granted.at("none").IsEmpty());
}

TEST_F(PluginFilesTest, WritesSortedIndentedStateThatReadsBack) {
  // The folder "sub" doesn't exist yet; writing the file has to create it.
  const fs::path path = folder_ / "sub" / "extensions.json";
  ASSERT_TRUE(WriteExtensionsFile(path, {}));
  // Every key is written even at its default, sorted and with a newline at the end, so equal
  // states give equal bytes.
  EXPECT_EQ(Get(path),
            "{\n  \"catalog\": \"\",\n  \"disabled\": [],\n  \"granted\": {},\n  \"installed\": {},\n"
            "  \"openPanels\": [],\n  \"pins\": {},\n  \"reloadOnChange\": false\n}\n");

  ExtensionsState state;
  state.disabled = {"b", "a"};
  state.granted["p"] = {.files_dialog = true, .network = {"a.test"}};
  // An entry that grants nothing must survive the round trip as well; it is not the same state as
  // having no entry.
  state.granted["q"] = {};
  state.open_panels = {"p/main"};
  state.reload_on_change = true;
  state.pins["p"]["1.0.0"] = "abc";
  state.installed["p"] = "abc";
  state.catalog = "https://catalog.test/list.json";
  ASSERT_TRUE(WriteExtensionsFile(path, state));
  std::vector<std::string> warnings;
  EXPECT_EQ(ReadExtensionsFile(path, warnings), state);
  EXPECT_TRUE(warnings.empty());
  // An id without pinned versions is not written.
  state.pins["empty"];
  ASSERT_TRUE(WriteExtensionsFile(path, state));
  // The entry without versions is still in memory, so it has to go before the state can equal what
  // was read back.
  state.pins.erase("empty");
  EXPECT_EQ(ReadExtensionsFile(path, warnings), state);
}

TEST_F(PluginFilesTest, FailedWritesKeepTheOldFile) {
  const fs::path path = folder_ / "extensions.json";
  ASSERT_TRUE(WriteExtensionsFile(path, {.catalog = "old"}));
  const std::string old = Get(path);
  // A folder in the file's place can't be replaced.
  const fs::path folder_target = folder_ / "taken";
  // The folder isn't empty, so a file can't be moved over it.
  fs::create_directories(folder_target / "inside");
  const auto replaced = WriteExtensionsFile(folder_target, {});
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error(), "Could not replace " + folder_target.string());
  // A file where a parent folder should be: nothing can be written.
  const fs::path below_file = path / "extensions.json";
  const auto written = WriteExtensionsFile(below_file, {});
  ASSERT_FALSE(written);
  // A different message from the one above: here the new contents could not be written at all,
  // while there the last step of replacing the target failed.
  EXPECT_EQ(written.error(), "Could not write " + below_file.string());
  EXPECT_EQ(Get(path), old);
  // An empty path is not an error: the call reports success.
  EXPECT_TRUE(WriteExtensionsFile({}, {}));
}

TEST_F(PluginFilesTest, SettingsLoadSetAsideAndSave) {
  std::vector<std::string> warnings;
  const fs::path path = folder_ / "plugin-settings" / "a.json";
  const PluginSettings missing = LoadPluginSettings(path, "Plugin A", warnings);
  // Missing settings are an empty object and not null, so values can be looked up and added by key
  // at once.
  EXPECT_EQ(missing.values, nlohmann::json::object());
  EXPECT_FALSE(fs::exists(path));

  fs::create_directories(path.parent_path());
  Put(path, "[]");
  // "[]" is valid JSON but not an object, which counts as damaged here as it does for the state
  // file.
  EXPECT_EQ(LoadPluginSettings(path, "Plugin A", warnings).values, nlohmann::json::object());
  EXPECT_EQ(warnings, std::vector<std::string>{"Plugin A: its settings file was damaged, so it starts without "
                                               "settings. It is kept as " +
                                               path.string() + ".damaged."});
  EXPECT_EQ(Get(path.string() + ".damaged"), "[]");

  // The settings carry the path they belong to, so saving needs no other argument.
  PluginSettings settings{.path = path, .values = {{"size", 3}, {"name", "caf\xC3\xA9"}}};
  ASSERT_TRUE(SavePluginSettings(settings));
  // Unlike the state file, settings are written compactly, without indentation or a final newline.
  // Non-ASCII text stays as UTF-8 and is not escaped.
  EXPECT_EQ(Get(path), "{\"name\":\"caf\xC3\xA9\",\"size\":3}");
  EXPECT_EQ(LoadPluginSettings(path, "Plugin A", warnings).values, settings.values);
  // Still the one warning from the damaged file; the good load added none.
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(PluginFilesTest, SettingsCapCountsCompactJson) {
  const fs::path path = folder_ / "a.json";
  // {"k":"…"} is 8 bytes around the text.
  PluginSettings settings{.path = path, .values = {{"k", std::string(kMaxPluginSettingsBytes - 8, 'x')}}};
  // 8 + (limit - 8) is exactly the limit, which is still allowed.
  ASSERT_TRUE(SavePluginSettings(settings));
  // One character more makes 8 + (limit - 7) = limit + 1 bytes, the smallest size that is refused.
  settings.values["k"] = std::string(kMaxPluginSettingsBytes - 7, 'x');
  const auto refused = SavePluginSettings(settings);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "A plugin's settings can't exceed 1048576 bytes of JSON");
  EXPECT_EQ(Get(path).size(), kMaxPluginSettingsBytes);  // the earlier one

  // The parent of this path is a regular file, so the write fails for a reason other than size,
  // and the file error is passed on behind a prefix.
  const auto unwritable = SavePluginSettings({.path = path / "below", .values = {{"k", 1}}});
  ASSERT_FALSE(unwritable);
  EXPECT_EQ(unwritable.error(), "Could not save the plugin's settings: Could not write " + (path / "below").string());
}

TEST(SafeRelativePath, KeepsPathsInsideTheirFolder) {
  // Two dots are refused only as a whole component, so "a..b" and "..a/b" pass, and so does a
  // leading "./".
  for (const char* path : {"a", "images/icon.png", "a\\b.txt", "a..b", "..a/b", "./a"}) {
    EXPECT_TRUE(IsSafeRelativePath(path)) << path;
  }
  // Backslashes count as separators and drive letters are refused, whatever the platform. "a/.."
  // is refused although it would lead back to the folder itself: the check goes by components and
  // doesn't resolve the path.
  for (const char* path : {"", "..", "../x", "a/../b", "a/..", "a\\..\\b", "/etc/passwd", "\\x", "\\\\server\\x",
                           "C:", "C:x", "C:/x", "c:\\x"}) {
    EXPECT_FALSE(IsSafeRelativePath(path)) << path;
  }
}

}  // namespace
}  // namespace extensions
