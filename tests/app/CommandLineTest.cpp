// Parsing the command line: the option table's checks, relations, conversions, help routing and exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/CommandLine.h"

namespace {

namespace fs = std::filesystem;
using app::OutputStream;

std::expected<app::AppOptions, app::ExitOutcome> Parse(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"quarvel"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return app::ParseAppOptions(argv);
}

std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "[" + argument + "]";
  return text;
}

class CommandLineTest : public app_test::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    script_ = Put("script.js").string();
    folder_text_ = Folder("data").string();
  }
  std::string script_;
  std::string folder_text_;
};

TEST_F(CommandLineTest, HelpGoesWhereTheMcpProtocolDoesNot) {
  const struct {
    std::vector<std::string> arguments;
    OutputStream stream;
  } cases[] = {
      {{"--help"}, OutputStream::kStandardOutput},
      {{"-h", "model.skp"}, OutputStream::kStandardOutput},
      {{"--mcp", "agent", "--help"}, OutputStream::kStandardError},
      {{"--mcp=input", "-h"}, OutputStream::kStandardError},
      {{"model.skp", "--help", "--mcp=agent"}, OutputStream::kStandardError},
      {{"--mcpx", "--help"}, OutputStream::kStandardOutput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    const auto parsed = Parse(c.arguments);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().code, 0);
    EXPECT_EQ(parsed.error().stream, c.stream);
    EXPECT_TRUE(parsed.error().text.starts_with("Open and edit Quarvel and SketchUp projects.\n"));
    EXPECT_TRUE(parsed.error().text.ends_with(
        "Snapshot outputs overwrite existing files, and Quarvel exits after completing all requested captures.\n"));
  }
}

TEST_F(CommandLineTest, HelpListsTheChecksAfterTheValueLabels) {
  const std::string help = Parse({"--help"}).error().text;
  for (const char* shown :
       {"-h,--help", "Print this help message and exit", "--run-script FILE:Existing file",
        "--script-timeout SECONDS:Positive seconds", "--app-data DIR:Folder", "--snapshot-ui FILE:PNG output path",
        "model FILE", "--mcp MODE:{input,agent}", "Examples:\n  quarvel\n  quarvel model.skp\n"}) {
    EXPECT_NE(help.find(shown), std::string::npos) << shown;
  }
}

TEST_F(CommandLineTest, ErrorsEndWithTheParsersCodeAndMessage) {
  const std::string missing = (folder_ / "missing").string();
  const std::string file = Put("file.txt").string();
  const struct {
    std::vector<std::string> arguments;
    int code;
    std::string message;  // the first line; an empty one is not compared
  } cases[] = {
      {{"a.skp", "b.skp"}, 109, "The following argument was not expected: b.skp"},
      {{"--run-script", script_, "--script-timeout", "0"},
       105,
       "--script-timeout: must be a positive number of seconds"},
      {{"--run-script", script_, "--script-timeout", "-1"},
       105,
       "--script-timeout: must be a positive number of seconds"},
      {{"--run-script", script_, "--script-timeout", "inf"},
       105,
       "--script-timeout: must be a positive number of seconds"},
      {{"--run-script", script_, "--script-timeout", "nan"},
       105,
       "--script-timeout: must be a positive number of seconds"},
      {{"--run-script", script_, "--script-timeout", "abc"},
       105,
       "--script-timeout: must be a positive number of seconds"},
      // The leading number passes the check; the whole value does not convert.
      {{"--run-script", script_, "--script-timeout", "5abc"}, 104, ""},
      {{"--script-timeout", "2"}, 107, "--script-timeout requires --run-script"},
      {{"--background"}, 107, "--background requires --run-script"},
      {{"--hide-automation-panel"}, 107, "--hide-automation-panel requires --mcp"},
      {{"--mcp", "input", "--snapshot-ui", "a.png"}, 108, ""},
      {{"--snapshot-viewport", "a.png", "--mcp=agent"}, 108, ""},
      {{"--background", "--run-script", script_, "--app-data", folder_text_}, 108, ""},
      {{"--app-data", folder_text_, "--run-script", script_, "--background"}, 108, ""},
      {{"--mcp", "Agent"}, 105, ""},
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
      {{"--run-script", folder_text_}, 105, "--run-script: file does not exist"},
      {{"--run-script", missing}, 105, "--run-script: file does not exist"},
      {{"--background=false", "--run-script", script_}, 114, "background was given a disallowed flag override"},
      {{"--snapshot-ui"}, 114, ""},
      {{"--unknown"}, 109, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    const auto parsed = Parse(c.arguments);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().code, c.code);
    EXPECT_EQ(parsed.error().stream, OutputStream::kStandardError);
    EXPECT_TRUE(parsed.error().text.ends_with("\nRun with --help for more information.\n")) << parsed.error().text;
    if (!c.message.empty()) {
      EXPECT_EQ(parsed.error().text.substr(0, parsed.error().text.find('\n')), c.message);
    }
  }
}

TEST_F(CommandLineTest, FillsTheOptions) {
  const auto parsed = Parse({"sub/../model.skp", "--snapshot-ui", "ui.png", "--snapshot-viewport", "view.png",
                             "--app-data", "relative/data"});
  ASSERT_TRUE(parsed) << parsed.error().text;
  EXPECT_EQ(parsed->model_path, "sub/../model.skp");
  EXPECT_EQ(parsed->script_path, "");
  EXPECT_EQ(parsed->script_timeout, std::nullopt);
  ASSERT_EQ(parsed->snapshots.size(), 2u);
  EXPECT_EQ(parsed->snapshots[0].path, "view.png");
  EXPECT_EQ(parsed->snapshots[0].kind, app::SnapshotKind::kViewport);
  EXPECT_EQ(parsed->snapshots[1].path, "ui.png");
  EXPECT_EQ(parsed->snapshots[1].kind, app::SnapshotKind::kWindow);
  EXPECT_TRUE(parsed->snapshots[0].quit_when_done && parsed->snapshots[1].quit_when_done);
  EXPECT_EQ(parsed->mcp_mode, mcp::Mode::kOff);
  // A folder that does not exist yet passes; it is created when the data folder is resolved.
  EXPECT_EQ(parsed->app_data, fs::current_path() / "relative/data");
  EXPECT_FALSE(parsed->hide_automation_panel);
  EXPECT_FALSE(parsed->background);

  const auto bare = Parse({});
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->model_path.empty() && bare->app_data.empty() && bare->snapshots.empty());
}

TEST_F(CommandLineTest, ReadsTheMcpMode) {
  EXPECT_EQ(Parse({"--mcp", "agent"})->mcp_mode, mcp::Mode::kAgent);
  EXPECT_EQ(Parse({"--mcp=input"})->mcp_mode, mcp::Mode::kInput);
  const auto hidden = Parse({"--mcp=agent", "--hide-automation-panel"});
  ASSERT_TRUE(hidden);
  EXPECT_TRUE(hidden->hide_automation_panel);
  const auto shown = Parse({"--mcp=input", "--hide-automation-panel=false"});
  ASSERT_TRUE(shown);
  EXPECT_FALSE(shown->hide_automation_panel);
}

TEST_F(CommandLineTest, ConvertsTheScriptTimeoutToMilliseconds) {
  const struct {
    const char* seconds;
    int64_t milliseconds;
  } cases[] = {{"2.5", 2500}, {"0.0004", 0}, {"0.0019", 1}, {"1e300", 9'200'000'000'000'000'000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const auto parsed = Parse({"--run-script", script_, "--script-timeout", c.seconds, "--background"});
    ASSERT_TRUE(parsed) << parsed.error().text;
    EXPECT_EQ(parsed->script_timeout, std::chrono::milliseconds(c.milliseconds));
    EXPECT_EQ(parsed->script_path, script_);
    EXPECT_TRUE(parsed->background);
  }
}

}  // namespace
