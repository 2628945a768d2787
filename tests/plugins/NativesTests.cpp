// The plugin natives: refusals outside plugins, commands and messages, permissions, data files and settings, and the
// access rules that keep read-only callbacks from editing or selecting tools.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "HostFixture.h"
#include "foundation/http/Fetcher.h"
#include "foundation/image/ImageBitmap.h"
#include "foundation/image/PngEncode.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/Model.h"
#include "plugins/host/PluginExtension.h"
#include "scripting/Engine.h"
#include "scripting/EngineExtension.h"

namespace plugins::testing {
namespace {

// A plugin whose "run" command evaluates `body` with `context` in scope; a throw becomes the command's error.
std::string Runner(std::string_view body) {
  // `body` goes between the braces of an arrow function, so it may hold several statements and its
  // value is dropped. Storing the context on globalThis also makes it reachable from code outside
  // activate.
  return "export function activate(context) {\n"
         "  globalThis.context = context;\n"
         "  context.registerCommand({ id: 'run', title: 'Run', run: () => { " +
         std::string(body) + " } });\n}\n";
}

// One table of these serves twice: CasePlugin turns it into commands and ExpectCases runs them.
// The index is the only link between the two, so both must get the same table.
struct CodeCase {
  std::string code;
  std::string error;  // first line, or its beginning; "" for success
};

// A plugin with one command per piece of code: "c0", "c1", ... each runs its code with `context` in scope.
std::string CasePlugin(std::span<const CodeCase> cases) {
  std::string source = "const cases = [\n";
  // Wrapping the code in its own function keeps a `const` of one case from clashing with the same
  // name in another. What a case leaves on globalThis or in the plugin's storage stays visible to
  // later cases.
  for (const CodeCase& item : cases) source += "  (context) => { " + item.code + "; },\n";
  source +=
      "];\nexport function activate(context) {\n"
      "  cases.forEach((run, i) => context.registerCommand({ id: 'c' + i, title: 'C', run: () => run(context) }));\n"
      "}\n";
  return source;
}

// Runs every case's command and compares the first line of its error ("" for success).
void ExpectCases(HostFixture& fixture, std::string_view plugin, std::span<const CodeCase> cases) {
  // Cases run in table order within the same running plugin, so a case may build on what earlier
  // ones wrote. Reordering a table can therefore break it.
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string error = fixture.FirstLineOf(fixture.RunCommand(plugin, "c" + std::to_string(i)));
    // Success needs its own comparison: any text starts with "", so starts_with would accept a
    // failure here.
    if (cases[i].error.empty()) {
      EXPECT_EQ(error, "") << cases[i].code;
    } else {
      EXPECT_TRUE(error.starts_with(cases[i].error)) << cases[i].code << "\n  gave: " << error;
    }
  }
}

using NativesTest = HostFixture;

// The natives are installed but no plugin stands behind the engine, so a refusal must come before
// arguments are judged: entityData.get(undefined) reports the missing plugin, not the bad entity.
// Plain property reads such as context.locale throw as well.
TEST_F(NativesTest, NativesOutsideAPluginRefuseWithTheirWords) {
  struct Case {
    std::string code;
    std::string refusal;
  };
  const Case cases[] = {
      {"context.registerCommand({ id: 'a', title: 'A', run() {} })", "Only plugins can register commands"},
      {"context.showMessage('x')", "Only plugins can show messages"},
      {"context.locale", "Only plugins can read the locale"},
      {"context.numberFormat", "Only plugins can read the number format"},
      {"context.permissions", "Only plugins can have permissions"},
      {"context.features", "Only plugins can list features"},
      {"context.onModelChanged(() => {})", "Only plugins can listen for changes"},
      {"context.setTimeout(() => {}, 5)", "Only plugins can use timers"},
      {"context.selectDefaultTool()", "Only plugins can select tools"},
      {"context.settings.get('k')", "Only plugins can read settings"},
      {"context.settings.set('k', 1)", "Only plugins can change settings"},
      {"context.files.data.readText('a')", "Only plugins can read data files"},
      {"context.files.data.writeText('a', 'b')", "Only plugins can write data files"},
      {"context.files.data.remove('a')", "Only plugins can remove data files"},
      {"context.files.data.list()", "Only plugins can list data files"},
      {"context.files.open()", "Only plugins can show file dialogs"},
      {"context.fetch('https://api.example.test/')", "Only plugins can make network requests"},
      {"context.loadImage('a.png')", "Only plugins can load images"},
      {"context.createImage(new Uint8Array(4))", "Only plugins can create images"},
      {"context.createImage({ width: 1, height: 1, pixels: new Uint8Array(4) })", "Only plugins can create images"},
      {"context.viewport.width", "Only plugins can use the viewport"},
      {"context.viewport.project([0, 0, 0])", "Only plugins can use the viewport"},
      {"context.viewport.setCamera(new quarvel.Camera([0, -1, 0], [0, 0, 0]))", "Only plugins can move the camera"},
      {"context.selectedItems", "Only plugins can pick items"},
      {"context.documentData.get()", "Only plugins can read document data"},
      {"context.documentData.set(1)", "Only plugins can change document data"},
      {"context.entityData.get(undefined)", "Only plugins can read entity data"},
      {"context.addPanel({ id: 'p', title: 'P', draw() {} })", "Only plugins can add panels and dialogs"},
      {"context.alert('hello')", "Only plugins can add panels and dialogs"},
  };
  for (const Case& item : cases) {
    // An engine with the plugin natives but no plugin behind it, as a script's engine would be.
    scripting::Engine engine(&PluginExtension());
    // A fresh engine per case keeps one refusal from affecting the next. A setup failure ends the
    // test, since the refusals below would then say nothing about the natives.
    ASSERT_FALSE(engine.SetupError()) << *engine.SetupError();
    const fs::path entry = root_ / "entry.js";
    // The code sits in activate, so it runs as the module starts. The source is passed as text;
    // this test writes no file at the entry path.
    const std::string source = "export function activate(context) { " + item.code + "; }";
    const std::vector<scripting::EngineEntry> calls = MakeStartCalls("id", "Name", "1");
    // The module runs inside the lease and options that Execute supplies, and its result comes
    // back through the same call.
    const scripting::RunResult run = runtime_->Execute(
        document_, Options(), "entry", [&](scripting::Lease& lease, const scripting::RunOptions& options) {
          return engine.RunModule(lease, options, entry, source, calls);
        });
    // A case that succeeds has no error to read, so the test must stop before the next line.
    ASSERT_FALSE(run) << item.code;
    EXPECT_EQ(FirstLine(run.error().message), "TypeError: " + item.refusal) << item.code;
  }
}

// Each case is a plugin whose activate runs the code, so a refusal is its start error.
TEST_F(NativesTest, CommandRegistrationRulesAndLimits) {
  // The smallest usable icon here; the oversized and limit-sized ones are grown from it.
  const std::string icon =
      "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>";
  std::string exact = icon;
  // Pads the icon to exactly 262144 bytes. The spaces go before the last six characters, the
  // closing </svg>, so the text stays well-formed and only its size is tested.
  exact.insert(exact.size() - 6, std::string(262'144 - exact.size(), ' '));
  // Left open on purpose: a row appends its remaining properties and the closing brackets.
  const std::string base = "context.registerCommand({ id: 'c', title: 'C', run() {}, ";
  struct Case {
    std::string code;
    std::string error;  // first line; "" for success
  };
  // The limit counts distinct ids: after 1000 commands, registering 'c5' again replaces the old
  // one and passes, while the loop running to i <= 1000 asks for a 1001st and fails. The path
  // '../case0/icons/ok.svg' names a file that exists, so its refusal comes from the path and not
  // from a missing file.
  const Case cases[] = {
      {base + "icon: 'icons/ok.svg', toolbar: true })", ""},
      {base + "icon: 'icons/exact.svg' })", ""},
      {base + "icon: 'icons/big.svg' })", "RangeError: The command icon 'icons/big.svg' is larger than 262144 bytes"},
      {base + "icon: 'icons/CAPS.SVG' })",
       "TypeError: Command icons must be .svg files inside the plugin folder, not 'icons/CAPS.SVG'"},
      {base + "icon: '../case0/icons/ok.svg' })",
       "TypeError: Command icons must be .svg files inside the plugin folder, not '../case0/icons/ok.svg'"},
      {base + "icon: '/etc/x.svg' })",
       "TypeError: Command icons must be .svg files inside the plugin folder, not '/etc/x.svg'"},
      {base + "icon: 'icons/missing.svg' })", "TypeError: Could not read the command icon 'icons/missing.svg'"},
      {base + "icon: 'icons/outside.svg' })", "TypeError: Could not read the command icon 'icons/outside.svg'"},
      {base + "icon: 'icons/bad.svg' })", "TypeError: The command icon 'icons/bad.svg' is not a usable SVG: "},
      {base + "toolbar: true })", "TypeError: Commands shown in the toolbar need an icon"},
      {base + "shortcut: 'K' })", "TypeError: 'K' is not a shortcut"},
      {base + "when: 'never' })", "RangeError: A command's \"when\" must be \"always\" or \"selection\""},
      {"context.registerCommand({ id: 'a b', title: 'C', run() {} })",
       "TypeError: Command ids must be letters, digits, dots, dashes or underscores"},
      {base + "}); context.registerTool({ id: 'c', title: 'T' })", "TypeError: The command 'c' already uses this id"},
      {"for (let i = 0; i < 1000; ++i) context.registerCommand({ id: 'c' + i, title: 'C', run() {} });"
       "context.registerCommand({ id: 'c5', title: 'Again', run() {} })",
       ""},
      {"for (let i = 0; i <= 1000; ++i) context.registerCommand({ id: 'c' + i, title: 'C', run() {} })",
       "RangeError: A plugin may register at most 1000 commands"},
  };
  // A well-formed SVG outside the plugin folders. The link to it is refused for where it leads,
  // not for its content.
  Put(root_ / "outside.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Each case gets a plugin of its own, because a throw in activate would keep later code in the
    // same plugin from running.
    const fs::path folder =
        WritePlugin("case" + std::to_string(i), "export function activate(context) { " + cases[i].code + "; }");
    Put(folder / "icons" / "ok.svg", icon);
    // One byte over the limit, next to exact.svg, which sits right on it.
    Put(folder / "icons" / "big.svg", exact + " ");
    Put(folder / "icons" / "exact.svg", exact);
    Put(folder / "icons" / "bad.svg", "not svg");
    Put(folder / "icons" / "CAPS.SVG", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    fs::create_symlink(root_ / "outside.svg", folder / "icons" / "outside.svg");
  }
  // Icons are read while activate runs, so the folders and links must be complete before loading.
  LoadFolder();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const PluginStatus status = StatusOf("case" + std::to_string(i));
    // Success here means no error at all, while a failing case is matched by the beginning of its
    // first line. The bad SVG row needs that, as its expected text stops before the parser's own
    // detail.
    if (cases[i].error.empty()) {
      EXPECT_FALSE(status.error) << cases[i].code << ": " << *status.error;
    } else {
      ASSERT_TRUE(status.error) << cases[i].code;
      EXPECT_TRUE(FirstLine(*status.error).starts_with(cases[i].error)) << cases[i].code << ": " << *status.error;
    }
  }
  // Picks the second-to-last row, the one that registers 'c5' twice. Adding rows after it would
  // make this index point at the wrong plugin.
  const PluginStatus replaced = StatusOf("case" + std::to_string(std::size(cases) - 2));
  ASSERT_EQ(replaced.commands.size(), 1000u);
  // The replacement takes the old command's place in the list instead of moving to the end.
  EXPECT_EQ(replaced.commands[5].title, "Again");
  ASSERT_EQ(StatusOf("case0").commands.size(), 1u);
  // The status carries the SVG text itself, not the path given by the plugin.
  EXPECT_EQ(StatusOf("case0").commands[0].icon, icon);
}

TEST_F(NativesTest, MessagesAreCutAtACharacterAndBoundedInNumber) {
  // The first message is 2500 two-byte characters, 5000 bytes in UTF-8, which is over the length
  // limit. The 101 calls are one more than the queue keeps, and the surplus call doesn't throw.
  WritePlugin("talker", Runner("for (let i = 0; i < 101; ++i) context.showMessage(i === 0 ? 'é'.repeat(2500) : 'm');"));
  LoadFolder();
  EXPECT_EQ(Run("talker", "run"), "");
  const std::vector<std::string> messages = host_->TakeMessages();
  ASSERT_EQ(messages.size(), 100u);
  // 4096 bytes hold 2048 two-byte characters exactly; the one that ends at the cut goes too.
  std::string expected;
  // 2047 characters take 4094 bytes, and the three-byte ellipsis brings the message to 4097.
  for (int i = 0; i < 2047; ++i) expected += "é";
  EXPECT_EQ(messages[0], expected + "\u2026");
  EXPECT_LE(messages[0].size(), 4099u);
}

TEST_F(NativesTest, ContextReportsLocaleFormatPermissionsAndFeatures) {
  // The manifest asks for two permissions, but asking isn't having: what the script sees changes
  // only with the grant below.
  WritePlugin("reader", Runner(R"(
    const format = context.numberFormat;
    context.showMessage([context.locale, format.decimal, format.group, format.list, format.grouping.join("+"),
                         format.groupingRepeats].join("|"));
    context.showMessage(JSON.stringify(context.permissions));
    context.showMessage(String(context.features.includes("network")) + " " + context.features.length);)"),
              R"({"network": ["api.example.com"], "files.pluginData": true})");
  LoadFolder();
  // Set after the plugin has started, so the values must be looked up when the script reads them
  // and not fixed at activation.
  host_->SetLocale("de");
  host_->SetNumberFormat({",", ".", {3, 2}, ";", false});
  EXPECT_EQ(Run("reader", "run"), "");
  // Index 1 is the permissions message of this run. Before the grant it shows everything off, with
  // an empty host list. Taking the messages also empties the queue, so the next check sees one run
  // alone.
  EXPECT_EQ(host_->TakeMessages()[1], R"({"filesDialog":false,"pluginData":false,"network":[]})");
  ASSERT_TRUE(host_->SetPermissionsGranted(document_, "reader", true, Options()));
  EXPECT_EQ(Run("reader", "run"), "");
  // The second run shows the granted permissions, yet "network" is still missing from the
  // features: a grant and the host's ability to make requests are separate things.
  EXPECT_EQ(host_->TakeMessages(),
            (std::vector<std::string>{"de|,|.|;|3+2|false",
                                      R"({"filesDialog":false,"pluginData":true,"network":["api.example.com"]})",
                                      "false 22"}));
  // With a fetcher in place the host offers "network", so the count goes from 22 to 23 without the
  // test reloading the plugin.
  host_->SetFetcher(http::MakeWorkerFetcher());
  EXPECT_EQ(Run("reader", "run"), "");
  EXPECT_EQ(host_->TakeMessages().back(), "true 23");
}

TEST_F(NativesTest, PluginsAreOfferedNoWebAssembly) {
  // typeof alone would also say 'undefined' for a property that exists but holds undefined; the
  // `in` test rules that out.
  const CodeCase cases[] = {
      {"if (typeof WebAssembly !== 'undefined' || 'WebAssembly' in globalThis) throw new Error('offered')", ""},
  };
  WritePlugin("plain", CasePlugin(std::span(cases)));
  LoadFolder();
  ExpectCases(*this, "plain", std::span(cases));
}

TEST_F(NativesTest, DataFilesStayInsideTheDataFolder) {
  // The rows form a sequence: the file is written, read, threatened by refused writes, listed and
  // finally removed. The doubled backslash in '\\0' leaves the escape to JavaScript, so the NUL
  // first appears inside the engine. The listing omits both links placed in the folder, and a
  // second remove returns false instead of throwing.
  const CodeCase cases[] = {
      {"context.files.data.writeText('notes/a.txt', 'hello')", ""},
      {"if (context.files.data.readText('notes/a.txt') !== 'hello') throw new Error('lost')", ""},
      {"if (context.files.data.readBytes('notes/a.txt').length !== 5) throw new Error('bytes')", ""},
      // The first typed array of the engine came from a native: it has the members the prelude adds all the same.
      {"const bytes = context.files.data.readBytes('notes/a.txt');"
       "if (bytes.toBase64() !== 'aGVsbG8=' || bytes.findLast((b) => b === 108) !== 108) throw new Error('members')",
       ""},
      {"if (context.files.data.readText('none') !== null) throw new Error('found')", ""},
      // Cut at the NUL, the write would replace notes/a.txt and the read would read it.
      {"context.files.data.writeText('notes/a.txt\\0.log', 'gone')",
       "TypeError: A path can't contain a NUL character (U+0000)"},
      {"context.files.data.readText('notes/a.txt\\0')", "TypeError: A path can't contain a NUL character (U+0000)"},
      {"if (context.files.data.readText('notes/a.txt') !== 'hello') throw new Error('replaced')", ""},
      {"context.files.data.readText('../other/x')",
       "TypeError: Data file names are paths inside the plugin's data folder, not '../other/x'"},
      {"context.files.data.writeText('a/../../other/x', 'x')",
       "TypeError: Data file names are paths inside the plugin's data folder, not 'a/../../other/x'"},
      {"context.files.data.writeText('/tmp/x', 'x')",
       "TypeError: Data file names are paths inside the plugin's data folder, not '/tmp/x'"},
      {"context.files.data.readText('')",
       "TypeError: Data file names are paths inside the plugin's data folder, not ''"},
      {"context.files.data.readText('linked/x')",
       "TypeError: 'linked/x' in the plugin's data folder is a link, which plugins don't follow"},
      {"context.files.data.writeText('link-file', 'x')",
       "TypeError: 'link-file' in the plugin's data folder is a link, which plugins don't follow"},
      {"if (JSON.stringify(context.files.data.list()) !== '[\"notes/a.txt\"]') throw new "
       "Error(context.files.data.list())",
       ""},
      {"if (!context.files.data.remove('notes/a.txt')) throw new Error('kept')", ""},
      {"if (context.files.data.remove('notes/a.txt')) throw new Error('removed twice')", ""},
  };
  WritePlugin("keeper", CasePlugin(std::span(cases)), R"({"files.pluginData": true})");
  LoadFolder();
  // The manifest only requests files.pluginData. Without this grant the rows would stop at the
  // permission and never reach the path rules.
  ASSERT_TRUE(host_->SetPermissionsGranted(document_, "keeper", true, Options()));
  const fs::path folder = data_dir() / "keeper";
  // Created by the test because the links must be in the folder before the first command runs.
  fs::create_directories(folder);
  // A real file beside the plugin's own folder, so that a read of '../other/x' fails because of
  // the rule and not because nothing is there.
  Put(data_dir() / "other" / "x", "secret");
  Put(root_ / "outside" / "x", "secret");
  // One link is a folder and the other a file, which covers a link in the middle of a path as well
  // as one at its end.
  fs::create_symlink(root_ / "outside", folder / "linked");
  fs::create_symlink(root_ / "outside" / "x", folder / "link-file");
  ExpectCases(*this, "keeper", std::span(cases));
  // The refusals must also have had no effect: neither file outside the folder may have changed.
  EXPECT_EQ(Get(root_ / "outside" / "x"), "secret");
  EXPECT_EQ(Get(data_dir() / "other" / "x"), "secret");
  // An absolute name is refused, not reinterpreted below the data folder: '/tmp/x' must not become
  // keeper/tmp/x.
  EXPECT_FALSE(fs::exists(data_dir() / "keeper" / "tmp"));
}

TEST_F(NativesTest, ALinkedDataFolderIsRefused) {
  // The two calls differ: reading through the linked folder throws, while listing it gives an
  // empty result.
  const CodeCase cases[] = {
      {"context.files.data.readText('a')", "TypeError: The plugin's data folder is a link, which plugins don't follow"},
      {"if (context.files.data.list().length !== 0) throw new Error('listed')", ""},
  };
  WritePlugin("keeper", CasePlugin(std::span(cases)), R"({"files.pluginData": true})");
  LoadFolder();
  ASSERT_TRUE(host_->SetPermissionsGranted(document_, "keeper", true, Options()));
  // The file exists at the link's target, so following the link would make the read succeed and
  // the listing non-empty.
  Put(root_ / "elsewhere" / "a", "secret");
  // Only the parent is created, as the plugin's own folder has to be the link.
  fs::create_directories(data_dir());
  fs::create_symlink(root_ / "elsewhere", data_dir() / "keeper");
  ExpectCases(*this, "keeper", std::span(cases));
}

TEST_F(NativesTest, PermissionedNativesNeedTheirGrant) {
  // This plugin declares the permission but hasn't been granted it, so the message tells the user
  // where to grant it.
  const CodeCase cases[] = {
      {"context.files.data.readText('a')",
       "PermissionError: Plugin asker needs the \"files.pluginData\" permission, which you can grant in Extensions > "
       "Manage Extensions"},
      {"context.files.data.list()",
       "PermissionError: Plugin asker needs the \"files.pluginData\" permission, which you can grant in Extensions > "
       "Manage Extensions"},
  };
  // This plugin never declared the permission, so a grant can't help; the message sends the author
  // to the manifest instead.
  const CodeCase unasked[] = {
      {"context.files.data.writeText('a', 'b')",
       "PermissionError: This plugin needs the \"files.pluginData\" permission; add it to \"permissions\" in its "
       "plugin.json"},
  };
  WritePlugin("asker", CasePlugin(std::span(cases)), R"({"files.pluginData": true})");
  WritePlugin("silent", CasePlugin(std::span(unasked)));
  LoadFolder();
  ExpectCases(*this, "asker", std::span(cases));
  ExpectCases(*this, "silent", std::span(unasked));
  // The permission is checked before anything touches the disk, so not even the parent data folder
  // appears.
  EXPECT_FALSE(fs::exists(data_dir()));
}

TEST_F(NativesTest, SettingsAreSavedWholeAndBounded) {
  // The limit applies to the JSON, not the bare string: 1048576 letters are already over it once
  // the quotes are added. Setting undefined removes a key, and get returns its second argument
  // when the key is absent.
  const CodeCase cases[] = {
      {"context.settings.set('size', { w: 2 })", ""},
      {"if (context.settings.get('size').w !== 2) throw new Error('lost')", ""},
      {"if (context.settings.get('none', 5) !== 5) throw new Error('default')", ""},
      {"context.settings.set('', 1)", "TypeError: Setting keys must be non-empty strings"},
      {"context.settings.set('f', () => 1)", "TypeError: Settings must be JSON values"},
      {"context.settings.set('big', 'x'.repeat(1048576))",
       "RangeError: A plugin's settings can't exceed 1048576 bytes of JSON"},
      {"context.settings.set('gone', 1); context.settings.set('gone', undefined)", ""},
  };
  WritePlugin("settler", CasePlugin(std::span(cases)));
  LoadFolder();
  ExpectCases(*this, "settler", std::span(cases));
  // Only 'size' remains: the refused calls stored nothing and 'gone' was erased, not saved as
  // null.
  EXPECT_EQ(Get(settings_dir() / "settler.json"), R"({"size":{"w":2}})") << "compact JSON";
}

TEST_F(NativesTest, ReadOnlyCallbacksNeitherEditNorSelectTools) {
  // The same call is made from a command, where it is allowed, and from isEnabled's microtask, a
  // listener and a tool's draw, where it isn't. The `queued` flag keeps repeated isEnabled calls
  // from adding more messages.
  WritePlugin("watcher", R"(
export function activate(context) {
  context.registerTool({ id: "pen", title: "Pen", draw() { context.selectDefaultTool(); } });
  context.registerCommand({ id: "pick", title: "Pick", run: () => context.selectDefaultTool() });
  let queued = false;
  context.registerCommand({ id: "later", title: "Later",
    isEnabled: () => {
      if (!queued) {
        queued = true;
        Promise.resolve().then(() => {
          try { context.selectDefaultTool(); } catch (e) { context.showMessage(e.message); }
        });
      }
      return true;
    },
    run() {} });
  context.onViewResized(() => context.selectDefaultTool());
}
)");
  LoadFolder();
  EXPECT_EQ(Run("watcher", "pick"), "");
  const std::optional<ToolRequest> request = host_->TakeToolRequest();
  ASSERT_TRUE(request);
  // An empty tool id is how a request for the default tool arrives.
  EXPECT_EQ(request->tool_id, "");
  EXPECT_EQ(request->origin.plugin_id, "watcher");
  // The origin names the plugin and its first start, so a request can be tied to one particular
  // run of it.
  EXPECT_EQ(request->origin.generation, 1u);
  // The microtask the read-only isEnabled queued at the start ran read-only too.
  EXPECT_EQ(
      host_->TakeMessages(),
      std::vector<std::string>{"Listeners, isEnabled, isChecked and draw functions can't select tools; select one "
                               "in a command, a tool's handler, or a draw when a widget reports a change"});

  // A listener runs when NotifyChanges is called, not when the state is set. That is why each new
  // size has its own call; the second one, from 100 to 200 wide, is the one checked.
  host_->SetViewportState({{}, 100, 100});
  ChangeNotification first = host_->NotifyChanges(document_, Options());
  host_->SetViewportState({{}, 200, 100});
  ChangeNotification second = host_->NotifyChanges(document_, Options());
  EXPECT_TRUE(second.notified);
  // A listener's throw comes back in `failures` with the plugin's name in front.
  ASSERT_EQ(second.failures.size(), 1u);
  EXPECT_TRUE(
      second.failures[0].starts_with("Plugin watcher: ModelError: Listeners, isEnabled, isChecked and draw "
                                     "functions can't select tools"))
      << second.failures[0];
  (void)first;
  // Empties the queue so that the count of problems below covers only the tool's draw.
  host_->TakeMessages();

  // The event list for "pen" is empty, yet its draw still runs. Its refusal arrives as a message,
  // while RunToolEvents itself returns nothing.
  const std::vector<plugincontract::PluginToolEvents> events = {{"watcher", "pen", {}}};
  EXPECT_TRUE(host_->RunToolEvents(document_, events, Options()).empty());
  const std::vector<std::string> problems = host_->TakeMessages();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_TRUE(problems[0].starts_with(
      "Plugin watcher: ModelError: A tool's draw only describes its preview; select tools in its event handlers"))
      << problems[0];
  // The one valid request was taken earlier, so a request found here would have come from a
  // refused call.
  EXPECT_FALSE(host_->TakeToolRequest());
}

TEST_F(NativesTest, ImagesComeFromPixelsFilesAndTheFolderOnly) {
  // The first case goes full circle: pixels to image, image to PNG, PNG to image. A size is judged
  // before the buffer, so 16385 by 1 with only 4 bytes reports the size. For 2 by 2 pixels the
  // buffer must hold 2 * 2 * 4 = 16 bytes. Disposing twice is allowed, but reading pixels
  // afterwards throws.
  const CodeCase cases[] = {
      {"const image = context.createImage({ width: 2, height: 1, pixels: new Uint8Array(8).fill(7) });"
       "if (String(image) !== 'Image(2 x 1)' || image.pixels()[5] !== 7) throw new Error(String(image));"
       "const png = image.toPng(); if (png[1] !== 80 || png[2] !== 78) throw new Error('not png');"
       "globalThis.kept = context.createImage(png);",
       ""},
      {"if (context.loadImage('icon.png').width !== 3) throw new Error('size')", ""},
      {"context.createImage({ width: 0, height: 1, pixels: new Uint8Array(0) })",
       "RangeError: An image's width and height are whole numbers of pixels from 1 to 16384"},
      {"context.createImage({ width: 1.5, height: 1, pixels: new Uint8Array(6) })",
       "RangeError: An image's width and height are whole numbers of pixels from 1 to 16384"},
      {"context.createImage({ width: 16385, height: 1, pixels: new Uint8Array(4) })",
       "RangeError: An image's width and height are whole numbers of pixels from 1 to 16384"},
      {"context.createImage({ width: 2, height: 2, pixels: new Uint8Array(15) })",
       "RangeError: An image of 2 by 2 pixels needs 16 bytes of RGBA, not 15"},
      {"context.createImage(new Uint8Array([1, 2, 3]))",
       "TypeError: The image is not a PNG or JPEG image Quarvel can read"},
      {"context.loadImage('broken.png')",
       "TypeError: The image 'broken.png' is not a PNG or JPEG image Quarvel can read"},
      {"context.loadImage('../other/icon.png')",
       "TypeError: Images must be files inside the plugin folder, not '../other/icon.png'"},
      {"context.loadImage('/etc/passwd')",
       "TypeError: Images must be files inside the plugin folder, not '/etc/passwd'"},
      {"context.loadImage('')", "TypeError: Images must be files inside the plugin folder, not ''"},
      {"context.loadImage('linked.png')", "TypeError: Could not read the image 'linked.png'"},
      {"context.loadImage('inside/up/outside.png')", "TypeError: Could not read the image 'inside/up/outside.png'"},
      {"context.loadImage(5)", "TypeError: loadImage expects the path of a PNG or JPEG file in the plugin folder"},
      {"const image = context.createImage({ width: 1, height: 1, pixels: new Uint8Array(4) });"
       "image.dispose(); image.dispose(); image.pixels()",
       "ReferenceError: This image was disposed of"},
  };
  // 3 * 2 pixels at four bytes each make the 24 bytes. The width of 3 is what the loadImage case
  // looks for.
  image::ImageBitmap bitmap{3, 2, std::vector<uint8_t>(24, 200)};
  const std::vector<uint8_t> png = *image::EncodePng(bitmap);
  const std::string png_text(png.begin(), png.end());
  const fs::path folder = WritePlugin("painter", CasePlugin(std::span(cases)));
  Put(folder / "icon.png", png_text);
  Put(folder / "broken.png", "not a png");
  // A valid PNG, so the link cases can't fail merely for unreadable content.
  Put(root_ / "outside.png", png_text);
  fs::create_symlink(root_ / "outside.png", folder / "linked.png");
  fs::create_directories(folder / "inside");
  // The path 'inside/up/outside.png' has no dots to climb with and looks as if it stays in the
  // folder. Only resolving the linked directory shows that it leaves.
  fs::create_symlink(root_, folder / "inside" / "up");
  LoadFolder();
  const uint64_t revision = host_->DrawingRevision("painter");
  // The upper 32 bits follow the plugin's start and the lower ones begin at zero, so a revision
  // taken after a restart can't equal one from an earlier run.
  EXPECT_EQ(revision, uint64_t{1} << 32);
  ExpectCases(*this, "painter", std::span(cases));

  // The first case kept an image made from the PNG it encoded: id "2", after the image it came from.
  const std::shared_ptr<const image::ImageBitmap> kept = host_->FindImage("painter", "2");
  // Pixel 1 starts at byte 4, so byte 5 is its second channel; the 7 there survived the trip
  // through PNG.
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->width, 2);
  EXPECT_EQ(kept->pixels[5], 7);
  // Image ids belong to a plugin: the same "2" under another name finds nothing.
  EXPECT_FALSE(host_->FindImage("other", "2"));
  EXPECT_GT(host_->DrawingRevision("painter"), revision);
  // A plugin the host doesn't know has revision 0, which a started plugin doesn't share.
  EXPECT_EQ(host_->DrawingRevision("nobody"), 0u);
  // A restart starts the table again.
  ASSERT_TRUE(host_->SetEnabled(document_, "painter", false, Options()));
  // Switching off and on is a new start, so the old image is gone and the upper half of the
  // revision goes from 1 to 2.
  ASSERT_TRUE(host_->SetEnabled(document_, "painter", true, Options()));
  EXPECT_FALSE(host_->FindImage("painter", "2"));
  EXPECT_EQ(host_->DrawingRevision("painter"), uint64_t{2} << 32);
}

TEST_F(NativesTest, ListenersAndWhatTheyQueueCannotEdit) {
  // One `edit` function is tried from a listener, from a microtask the listener queued and from a
  // command. The microtask is queued before the direct call throws, so it still runs, and it
  // catches its own error to report it as a message.
  WritePlugin("editor", R"(
const edit = () => quarvel.activeModel.operation("Edit", () => 1);
export function activate(context) {
  context.onViewResized(() => {
    Promise.resolve().then(() => {
      try { edit(); } catch (e) { context.showMessage("queued: " + e.message); }
    });
    edit();
  });
  context.registerCommand({ id: "edit", title: "Edit", run: edit });
}
)");
  LoadFolder();
  // Taken before the listener runs, so an edit that slipped through would show even if the
  // messages were right.
  const uint64_t revision = document_.GetModel().GetRevision();
  host_->SetViewportState({{}, 10, 10});
  const ChangeNotification notification = host_->NotifyChanges(document_, Options());
  const std::string read_only =
      "Listeners, isEnabled, isChecked and draw functions only read the model and the selection; edit them in a "
      "command, or in a draw when a widget reports a change";
  // The direct call escapes the listener and is reported as a failure; the queued one was caught
  // by the script and shows up as a message. Both carry the same refusal.
  ASSERT_EQ(notification.failures.size(), 1u);
  EXPECT_EQ(FirstLine(notification.failures[0]), "Plugin editor: ModelError: " + read_only);
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"queued: " + read_only});
  EXPECT_EQ(document_.GetModel().GetRevision(), revision);
  // The same code edits from a command.
  EXPECT_EQ(Run("editor", "edit"), "");
}

TEST_F(NativesTest, TheViewportItsCameraMovesAndSelectedItems) {
  // With the camera at y = -10 looking at the origin, the origin lands in the middle of 800 by
  // 600, at 400, 300. The point at y = -20 lies behind the eye and projects to null. The ray
  // through the middle starts at y = -10 and runs along +y, which gives "-10 1".
  const CodeCase cases[] = {
      {"const v = context.viewport; const p = v.project([0, 0, 0]);"
       "context.showMessage([v.camera.eye.y, v.width, v.height, Math.round(p[0]), Math.round(p[1])].join(' '))",
       ""},
      {"context.showMessage(String(context.viewport.project([0, -20, 0])))", ""},
      {"const r = context.viewport.ray(400, 300); context.showMessage([r.origin.y, "
       "r.direction.y].map(Math.round).join(' '))",
       ""},
      {"context.viewport.setCamera(context.viewport.camera, { duration: 2.5e-3 })", ""},
      {"context.viewport.setCamera(context.viewport.camera, { duration: 60.0005 })",
       "RangeError: A camera move takes between 0 and 60 seconds"},
      {"context.viewport.setCamera({})", "TypeError: setCamera expects a Camera"},
      {"context.showMessage(JSON.stringify(context.selectedItems))", ""},
      {"context.showMessage(String(context.viewport.ray(1, 1) === null))", ""},
  };
  WritePlugin("viewer", CasePlugin(std::span(cases)));
  LoadFolder();
  host_->SetViewportState({camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45), 800, 600});
  // The "other" item has to be filtered out: a plugin sees only the ids of its own items, in the
  // order given.
  host_->SetSelectedItems({{"other", "a"}, {"viewer", "b"}, {"viewer", "c"}});
  ExpectCases(*this, "viewer", std::span(cases));
  EXPECT_EQ(host_->TakeMessages(),
            (std::vector<std::string>{"-10 800 600 400 300", "null", "-10 1", R"(["b","c"])", "false"}));
  const std::optional<CameraRequest> request = host_->TakeCameraRequest();
  ASSERT_TRUE(request);
  // 2.5e-3 seconds is 2.5 milliseconds, which is rounded up to 3.
  EXPECT_EQ(request->duration_ms, 3);
  EXPECT_EQ(request->origin.plugin_id, "viewer");
  EXPECT_EQ(request->camera.Eye().y, -10);
  // Taking the request clears it, and the refused setCamera calls left none of their own.
  EXPECT_FALSE(host_->TakeCameraRequest());

  // Without a size the viewport makes no rays.
  host_->SetViewportState({camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45), 0, 0});
  // Runs the last case again by its index: the same code that reported false with a size now
  // reports true.
  EXPECT_EQ(Run("viewer", "c7"), "");
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"true"});
}

TEST_F(NativesTest, DocumentDataLivesInTheModelAndItsUndoSteps) {
  // The oversized value is one byte too long: 1048575 letters plus two quotes make 1048577.
  // Setting undefined removes the data.
  const CodeCase cases[] = {
      {"context.documentData.set({ a: 1 })", ""},
      {"if (context.documentData.get().a !== 1) throw new Error('lost')", ""},
      {"quarvel.activeModel.operation('Both', () => { context.documentData.set(2); context.documentData.set(3); })",
       ""},
      {"context.documentData.set('x'.repeat(1048575))", "RangeError: Document data can't exceed 1048576 bytes of JSON"},
      {"context.documentData.set(() => 1)", "TypeError: Document data must be JSON values"},
      {"context.documentData.set(undefined)", ""},
      {"if (context.documentData.get() !== undefined) throw new Error('kept')", ""},
  };
  WritePlugin("keeper", CasePlugin(std::span(cases)));
  LoadFolder();
  // The cases run one at a time, not through ExpectCases, because the model is inspected between
  // them.
  const auto run = [&](size_t index) { return FirstLine(Run("keeper", "c" + std::to_string(index))); };
  const uint64_t revision = document_.GetModel().GetRevision();
  EXPECT_EQ(run(0), "");
  EXPECT_EQ(document_.GetModel().GetPluginData("keeper"), R"({"a":1})");
  // A set outside an operation counts as one revision by itself.
  EXPECT_EQ(document_.GetModel().GetRevision(), revision + 1);
  EXPECT_EQ(run(1), "");
  EXPECT_EQ(run(2), "");
  // Both changes joined the one operation.
  EXPECT_EQ(document_.GetModel().GetPluginData("keeper"), "3");
  // Reading added no revision, and the two sets inside the operation added one together, so the
  // total is two after three commands.
  EXPECT_EQ(document_.GetModel().GetRevision(), revision + 2);
  EXPECT_EQ(run(3), cases[3].error);
  EXPECT_EQ(run(4), cases[4].error);
  // The refused values left the stored 3 in place.
  EXPECT_EQ(document_.GetModel().GetPluginData("keeper"), "3");
  EXPECT_EQ(run(5), "");
  EXPECT_EQ(run(6), "");
  // Removed data is absent from the model, not stored as an empty or null value.
  EXPECT_FALSE(document_.GetModel().GetPluginData("keeper"));
}

TEST_F(NativesTest, EntityDataOnlyOnEntitiesThatHoldIt) {
  {
    // The inner scope ends the seeding operation before a plugin command opens its own.
    model::Model& model = document_.GetMutableModel();
    auto operation = model.BeginOperation("Seed");
    ASSERT_TRUE(operation.has_value());
    const model::Entities root = model.GetRootEntities();
    ASSERT_TRUE(root.AddEdge(*operation, {0, 0, 0}, {1, 0, 0}, std::nullopt, {}).has_value());
    // The guide is there as an entity that can't hold plugin data.
    ASSERT_TRUE(root.AddGuide(*operation, {5, 5, 5}, {0, 0, 0}).has_value());
    const auto group = root.AddGroup(*operation);
    ASSERT_TRUE(group.has_value());
    // "@skp" takes the place of a plugin id here. The plugin later reads these values through
    // skpAttributes, not entityData.
    ASSERT_TRUE(group->SetPluginData(*operation, "@skp", R"({"layer":"walls"})").has_value());
    ASSERT_TRUE(model.SetPluginData(*operation, "@skp", R"({"units":"mm"})").has_value());
    // Without the commit, the plugin's commands would have no seeded entities to work on.
    ASSERT_TRUE(operation->Commit().has_value());
  }
  // Put in front of a case's code to look up an entity by type. It returns the first match, which
  // is enough because the seed adds one of each type used.
  const std::string find =
      "const find = (type) => { const all = quarvel.activeModel.entities;"
      "  for (let i = 0; i < all.length; ++i) if (all.at(i).type === type) return all.at(i); };";
  // The rollback takes two rows to show: the operation writes 5 to the group and then fails on the
  // guide, and the next row still finds n equal to 1. In the last row the edge has no attributes;
  // join turns undefined into nothing, which leaves the comma at the end of 'mm,walls,'.
  const CodeCase cases[] = {
      {find + "context.entityData.set(find('Group'), { n: 1 })", ""},
      {find + "if (context.entityData.get(find('Group')).n !== 1) throw new Error('lost')", ""},
      {find + "context.entityData.set(find('Edge'), 'e')", ""},
      {find + "context.entityData.set(find('Guide'), 1)",
       "TypeError: Only faces, edges, groups, component instances, definitions and materials hold plugin data"},
      {find + "context.entityData.set(find('Edge'), 'x'.repeat(1048575))",
       "RangeError: Entity data can't exceed 1048576 bytes of JSON"},
      // A refusal inside an open operation rolls the whole operation back.
      {find + "quarvel.activeModel.operation('Both', () => { context.entityData.set(find('Group'), 5);"
              "  context.entityData.set(find('Guide'), 1); })",
       "TypeError: Only faces, edges, groups, component instances, definitions and materials hold plugin data"},
      {find + "if (context.entityData.get(find('Group')).n !== 1) throw new Error('changed')", ""},
      {find + "context.entityData.set(find('Group'), undefined)", ""},
      {find + "if (context.entityData.get(find('Group')) !== undefined) throw new Error('kept')", ""},
      {find + "const attributes = [context.skpAttributes().units, context.skpAttributes(find('Group')).layer,"
              "  context.skpAttributes(find('Edge'))];"
              "if (attributes.join() !== 'mm,walls,') throw new Error(attributes.join())",
       ""},
  };
  WritePlugin("tagger", CasePlugin(std::span(cases)));
  LoadFolder();
  ExpectCases(*this, "tagger", std::span(cases));
  const model::Entities root = document_.GetModel().GetRootEntities();
  ASSERT_EQ(root.GetEdges().size(), 1u);
  // The value is stored as JSON text, so the string keeps its quotes. It is also the earlier
  // value, as the oversized one was refused.
  EXPECT_EQ(root.GetEdges()[0].GetPluginData("tagger"), "\"e\"");
}

TEST_F(NativesTest, NumbersAndCsvFollowTheUsersFormat) {
  // A negative number that rounds to zero loses its sign: -0.001 gives 0,00. Very large values
  // keep exponent form, without groups. In CSV a field is quoted if it holds the list separator, a
  // quote or a leading space; numbers take the decimal comma but no grouping, and null and NaN
  // become empty fields.
  const CodeCase cases[] = {
      {"context.showMessage(context.formatNumber(1234567.891, { decimals: 2 }))", ""},
      {"context.showMessage(context.formatNumber(-0.001, { decimals: 2 }))", ""},
      {"context.showMessage(context.formatNumber(-1e21))", ""},
      {"context.showMessage(context.formatNumber(1234567, { grouping: false }))", ""},
      {"context.showMessage(context.formatCsv([['a;b', 1234.5, null, ' x', 'q\"'], [NaN]]))", ""},
      {"context.formatNumber(5, { decimals: 1.5 })", "RangeError: Decimals must be whole numbers from 0 to 20"},
      {"context.formatNumber('5')", "TypeError: Formatted values must be numbers"},
      {"context.formatNumber(5, 2)", "TypeError: Number format options must be objects"},
      {"context.formatCsv([1])", "TypeError: CSV rows must be an array of arrays"},
  };
  WritePlugin("writer", CasePlugin(std::span(cases)));
  LoadFolder();
  // Groups of three, then two, then the rest; decimal comma; semicolon lists.
  host_->SetNumberFormat({",", ".", {3, 2}, ";", false});
  ExpectCases(*this, "writer", std::span(cases));
  // 1234567.891 splits from the right into 567, then 34, and the remaining 12 stays whole because
  // the groups don't repeat. CSV rows end in CR LF, so the row holding only NaN appears as a bare
  // line end.
  EXPECT_EQ(host_->TakeMessages(), (std::vector<std::string>{"12.34.567,89", "0,00", "-1e+21", "1234567",
                                                             "\"a;b\";1234,5;;\" x\";\"q\"\"\"\r\n\r\n"}));
}

}  // namespace
}  // namespace plugins::testing
