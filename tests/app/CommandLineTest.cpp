// Parsing the command line: the option table's checks, conversions, help and exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/CommandLine.h"
#include "foundation/version/ProgramVersion.h"
#include "scripting/RunOptions.h"

namespace {

namespace fs = std::filesystem;
using app::OutputStream;

// Puts the program's name first, as a real argument vector has it, so the cases list only what a
// user would type after it.
std::expected<app::AppOptions, app::ExitOutcome> Parse(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"quarvel"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return app::ParseAppOptions(argv);
}

// Labels a case in failure traces. The brackets keep an empty argument visible: "--app-data"
// followed by "" reads [--app-data][].
std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "[" + argument + "]";
  return text;
}

class CommandLineTest : public app_test::ScratchFolderTest {
 protected:
  // The base class has to set up first, because Folder creates its result inside the scratch
  // folder.
  void SetUp() override {
    ScratchFolderTest::SetUp();
    folder_text_ = Folder("data").string();
  }
  // Path of a folder that exists, so a row using it fails for the reason under test and not for a
  // bad folder.
  std::string folder_text_;
};

// Help is returned through the error side of the result with code 0, so a caller must look at the
// code and stream before treating it as a failure. It wins over a model or snapshot given on the
// same line, before or after it.
TEST_F(CommandLineTest, HelpGoesToStandardOutput) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h", "model.qrvl"}, {"model.qrvl", "--snapshot-ui", "a.png", "-h"}}) {
    SCOPED_TRACE(Joined(arguments));
    const auto parsed = Parse(arguments);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().code, 0);
    EXPECT_EQ(parsed.error().stream, OutputStream::kStandardOutput);
    EXPECT_TRUE(parsed.error().text.starts_with("Open and edit Quarvel and SketchUp projects.\n"));
    EXPECT_TRUE(parsed.error().text.ends_with(
        "Snapshot outputs overwrite existing files, and Quarvel exits after completing all requested captures.\n"));
  }
}

// Pins the help text in both directions: each option with its value's name and check must appear,
// and words for things the build does not offer must not.
TEST_F(CommandLineTest, HelpListsOnlyWhatThisBuildDoes) {
  const std::string help = Parse({"--help"}).error().text;
  for (const char* shown :
       {"-h,--help", "Print this help message and exit", "--app-data DIR:Folder",
        "--snapshot-viewport FILE:PNG output path", "--snapshot-ui FILE:PNG output path", "model FILE",
        "Examples:\n  quarvel\n  quarvel model.qrvl\n", "--run-script FILE:Existing file",
        "--script-timeout SECONDS:Positive seconds", "--background", "--mcp MODE", "--hide-automation-panel",
        "Quarvel (.qrvl) or SketchUp (.skp) model to open at startup", "--version",
        "Print the program's version and exit", "  quarvel --version\n"}) {
    EXPECT_NE(help.find(shown), std::string::npos) << shown;
  }
  for (const char* absent : {"plugin"}) {
    EXPECT_EQ(help.find(absent), std::string::npos) << absent;
  }
  // Both of a script's memory budgets, at the sizes the program's runs get.
  const std::string budgets = "it may use up to " + std::to_string(scripting::kProgramMemoryLimit >> 20) +
                              " MiB of JavaScript memory and add up to " +
                              std::to_string(scripting::kProgramModelGrowthLimit >> 20) + " MiB to the model";
  // Shifting right by 20 divides by 1,048,576, so a limit of 67,108,864 bytes would print as 64.
  // The expected figures come from the same constants as the limits, so changing a limit needs no
  // edit here, but the sentence around them must match the help word for word.
  EXPECT_NE(help.find(budgets), std::string::npos) << help;
}

// Like help, the version travels as an outcome with code 0, and a model named before it does not
// keep it from being printed.
TEST_F(CommandLineTest, VersionPrintsTheProgramsVersionToStandardOutput) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, {"model.qrvl", "--version"}}) {
    SCOPED_TRACE(Joined(arguments));
    const auto parsed = Parse(arguments);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().code, 0);
    EXPECT_EQ(parsed.error().stream, OutputStream::kStandardOutput);
    EXPECT_EQ(parsed.error().text, std::string("Quarvel ") + version::kProgramVersion + "\n");
  }
}

// The rows show which code goes with which kind of failure: 105 for a refused value, 107 for an
// option lacking the one it needs, 108 for two that exclude each other, 109 for an unexpected
// argument and 114 for a missing value. Snapshot paths are compared by the place they lead to, so
// "shots/../a.png" clashes with the absolute path of "a.png". The extension check is
// case-sensitive, and a bare ".png" is a file name without an extension.
TEST_F(CommandLineTest, ErrorsEndWithTheParsersCodeAndMessage) {
  const std::string file = Put("file.txt").string();
  const struct {
    std::vector<std::string> arguments;
    int code;
    std::string message;  // the first line; an empty one is not compared
  } cases[] = {
      {{"a.qrvl", "b.qrvl"}, 109, "The following argument was not expected: b.qrvl"},
      {{"--snapshot-viewport", "out.PNG"}, 105, "--snapshot-viewport: snapshot output must use the .png extension"},
      {{"--snapshot-ui", ".png"}, 105, "--snapshot-ui: snapshot output must use the .png extension"},
      {{"--snapshot-viewport", "a.png", "--snapshot-ui", "./a.png"},
       105,
       "--snapshot-ui: snapshot output paths must be different"},
      {{"--snapshot-viewport", "shots/../a.png", "--snapshot-ui", fs::absolute("a.png").string()},
       105,
       "--snapshot-ui: snapshot output paths must be different"},
      {{"--app-data", ""}, 105, "--app-data: folder must not be empty"},
      {{"--app-data", folder_text_ + "\""},
       105,
       "--app-data: folder contains a quote; remove the backslash before the closing quote, as in \"%~dp0data\" "
       "rather than \"%~dp0\""},
      {{"--app-data", file}, 105, "--app-data: not a folder"},
      {{"--snapshot-ui"}, 114, ""},
      {{"--unknown"}, 109, ""},
      {{"--background"}, 107, ""},
      {{"--hide-automation-panel"}, 107, ""},
      // A relation names its options in the order the help lists them, whichever came first on the line.
      {{"--mcp", "input", "--snapshot-ui", "ui.png"}, 108, "--mcp excludes --snapshot-ui"},
      {{"--snapshot-ui", "ui.png", "--mcp", "input"}, 108, "--mcp excludes --snapshot-ui"},
      {{"--app-data", folder_text_, "--background", "--run-script", file}, 108, "--background excludes --app-data"},
      {{"--mcp=Agent"}, 105, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    const auto parsed = Parse(c.arguments);
    // Stops the test if the line parsed after all, since there would be no error to read below.
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().code, c.code);
    EXPECT_EQ(parsed.error().stream, OutputStream::kStandardError);
    EXPECT_TRUE(parsed.error().text.ends_with("\nRun with --help for more information.\n")) << parsed.error().text;
    if (!c.message.empty()) {
      // Cuts the text at its first newline, leaving the message without the --help hint that the
      // check above expects at the end.
      EXPECT_EQ(parsed.error().text.substr(0, parsed.error().text.find('\n')), c.message);
    }
  }
}

// The snapshot options are given with the window first and the viewport second, yet the list holds
// the viewport first: its order is fixed and does not follow the command line. The model path
// keeps its ".." as typed, while the data folder is made absolute against the current folder.
TEST_F(CommandLineTest, FillsTheOptions) {
  const auto parsed = Parse({"sub/../model.qrvl", "--snapshot-ui", "ui.png", "--snapshot-viewport", "view.png",
                             "--app-data", "relative/data"});
  ASSERT_TRUE(parsed) << parsed.error().text;
  EXPECT_EQ(parsed->model_path, "sub/../model.qrvl");
  // The size must be asserted before the entries are indexed, as a shorter list would be read past
  // its end.
  ASSERT_EQ(parsed->snapshots.size(), 2u);
  EXPECT_EQ(parsed->snapshots[0].path, "view.png");
  EXPECT_EQ(parsed->snapshots[0].kind, app::SnapshotKind::kViewport);
  EXPECT_EQ(parsed->snapshots[1].path, "ui.png");
  EXPECT_EQ(parsed->snapshots[1].kind, app::SnapshotKind::kWindow);
  EXPECT_TRUE(parsed->snapshots[0].quit_when_done && parsed->snapshots[1].quit_when_done);
  // A folder that does not exist yet passes; it is created when the data folder is resolved.
  EXPECT_EQ(parsed->app_data, fs::current_path() / "relative/data");

  // Covers both spellings, "--mcp=agent" and "--mcp input", and the empty line, which leaves the
  // mode off and the panel shown.
  const struct {
    std::vector<std::string> arguments;
    mcp::Mode mode;
    bool hide;
  } modes[] = {{{"--mcp=agent"}, mcp::Mode::kAgent, false},
               {{"--mcp", "input", "--hide-automation-panel"}, mcp::Mode::kInput, true},
               {{}, mcp::Mode::kOff, false}};
  for (const auto& c : modes) {
    const auto options = Parse(c.arguments);
    ASSERT_TRUE(options) << options.error().text;
    EXPECT_EQ(options->mcp_mode, c.mode) << Joined(c.arguments);
    EXPECT_EQ(options->hide_automation_panel, c.hide) << Joined(c.arguments);
  }
  // Under the protocol, help goes to standard error.
  EXPECT_EQ(Parse({"--mcp", "agent", "--help"}).error().stream, OutputStream::kStandardError);

  // No arguments at all is a valid start, and each of these fields stays empty rather than getting
  // a default path.
  const auto bare = Parse({});
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->model_path.empty() && bare->app_data.empty() && bare->snapshots.empty());
}

}  // namespace
