// The --background run: the model, the script and the exit code, with what it logs on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "AppTestSupport.h"
#include "app/BackgroundRun.h"
#include "app/CommandLine.h"
#include "app/ProcessEntry.h"
#include "writer/House.h"

namespace {

using namespace std::chrono_literals;

// Each test drives the entry points in-process; the base class supplies folder_ and Put, so
// scripts and models are real files on disk.
class BackgroundRunTest : public app_test::ScratchFolderTest {
 protected:
  // Holds both results of one run, so that a failed check on the code can print the log that
  // explains it.
  struct Outcome {
    int code;
    std::string log;
  };
  // Captures standard error around one run. GoogleTest allows one stderr capture at a time, so the
  // capture has to end here before a later case calls this again; reading it also ends it, which
  // gives each case a log of its own.
  Outcome Run(const app::AppOptions& options) {
    ::testing::internal::CaptureStderr();
    // The code goes into a local first, so the run is over before the captured text is read.
    const int code = app::RunBackground(options);
    return {code, ::testing::internal::GetCapturedStderr()};
  }
};

// The last three rows pair a script that would print with a model that cannot load. They expect
// code 1 and no "script ran", which pins that a failed model load ends the run before the script
// starts.
TEST_F(BackgroundRunTest, ExitCodeAndLog) {
  const struct {
    const char* name;
    const char* script_name;
    const char* script;
    const char* model;  // a file of that name with no valid contents; null: none
    // An empty optional leaves the option unset. Only the endless loop sets a limit, as it could
    // not end by itself; its 1000ms must read as "1 s" in the message.
    std::optional<std::chrono::milliseconds> timeout;
    int code;
    const char* logged;      // the log holds this
    const char* not_logged;  // and never this
  } cases[] = {
      {"prints", "hello.js", "console.log('hello from the script')", nullptr, std::nullopt, 0, "hello from the script",
       "[error]"},
      {"throws", "throw.js", "throw new Error('it broke')", nullptr, std::nullopt, 1, "[error] Error: it broke",
       nullptr},
      {"runs too long", "loop.js", "for (;;) {}", nullptr, 1000ms, 1,
       "[error] Script stopped: it ran longer than its 1 s time limit", nullptr},
      {"typescript", "x.ts", "console.log(1)", nullptr, std::nullopt, 1,
       "[error] Quarvel runs JavaScript: compile 'x.ts' with tsc", nullptr},
      {"damaged SKP file", "seen.js", "console.log('script ran')", "model.skp", std::nullopt, 1,
       "[error] failed to parse", "script ran"},
      {"model of another kind", "seen.js", "console.log('script ran')", "model.obj", std::nullopt, 1, "[error]",
       "script ran"},
      {"unreadable project", "seen.js", "console.log('script ran')", "broken.qrvl", std::nullopt, 1, "[error]",
       "script ran"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    app::AppOptions options;
    options.background = true;
    options.script_path = Put(test.script_name, test.script);
    options.script_timeout = test.timeout;
    // The text is the same for all three model names, so the rows differ in the extension alone.
    // Without a name, model_path stays empty and the script runs with no model file given.
    if (test.model != nullptr) options.model_path = Put(test.model, "not a model");
    const Outcome outcome = Run(options);
    EXPECT_EQ(outcome.code, test.code) << outcome.log;
    EXPECT_NE(outcome.log.find(test.logged), std::string::npos) << outcome.log;
    // Searching a string for a null pointer is undefined, so a row without a forbidden text must
    // skip this check.
    if (test.not_logged != nullptr) {
      EXPECT_EQ(outcome.log.find(test.not_logged), std::string::npos) << outcome.log;
    }
  }
}

// An SKP file opens for the script as it does in the window.
TEST_F(BackgroundRunTest, TheScriptSeesAnSkpModel) {
  const skpwriter::Bytes house = skpwriter::HouseFile();
  app::AppOptions options;
  options.background = true;
  options.script_path = Put("count.js", "console.log('entities: ' + quarvel.activeModel.entities.length)");
  // The size is passed along with the pointer because the file is binary: taken as a C string, it
  // would end at its first zero byte.
  options.model_path = Put("house.skp", std::string_view(reinterpret_cast<const char*>(house.data()), house.size()));
  const Outcome outcome = Run(options);
  EXPECT_EQ(outcome.code, 0) << outcome.log;
  EXPECT_NE(outcome.log.find("entities: "), std::string::npos) << outcome.log;
  // A match here means the count starts with the digit 0, which only an empty model prints. A
  // count of 10 gives "entities: 10" and passes, so the test does not depend on the exact number
  // of entities in the house.
  EXPECT_EQ(outcome.log.find("entities: 0"), std::string::npos) << outcome.log;
}

// Only the parser runs here, so the script may be empty; it has to exist because a missing file
// and a folder are both refused with 105.
TEST_F(BackgroundRunTest, CommandLineOfScriptRuns) {
  const std::string script = Put("s.js", "").string();
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<int> code;  // none: parsed
    // The parsed value in whole milliseconds: "2.5" gives 2500ms. "0.0004" is 0.4 ms, which is
    // above zero and so accepted, but it is cut to 0ms. That is still a set optional, distinct
    // from the empty one of a run without a limit.
    std::optional<std::chrono::milliseconds> timeout;
  } cases[] = {
      {"background run", {"quarvel", "--background", "--run-script", script}, std::nullopt, std::nullopt},
      {"timeout", {"quarvel", "--background", "--run-script", script, "--script-timeout", "2.5"}, std::nullopt, 2500ms},
      {"tiny timeout", {"quarvel", "--run-script", script, "--script-timeout", "0.0004"}, std::nullopt, 0ms},
      {"zero timeout", {"quarvel", "--run-script", script, "--script-timeout", "0"}, 105, std::nullopt},
      {"negative timeout", {"quarvel", "--run-script", script, "--script-timeout", "-1"}, 105, std::nullopt},
      {"infinite timeout", {"quarvel", "--run-script", script, "--script-timeout", "inf"}, 105, std::nullopt},
      {"trailing text", {"quarvel", "--run-script", script, "--script-timeout", "5abc"}, 104, std::nullopt},
      {"timeout without script", {"quarvel", "--script-timeout", "1"}, 107, std::nullopt},
      {"background without script", {"quarvel", "--background"}, 107, std::nullopt},
      {"missing script", {"quarvel", "--background", "--run-script", "none.js"}, 105, std::nullopt},
      {"folder as script", {"quarvel", "--background", "--run-script", folder_.string()}, 105, std::nullopt},
      {"background with a snapshot",
       {"quarvel", "--background", "--run-script", script, "--snapshot-viewport", "v.png"},
       108,
       std::nullopt},
      {"background with a data folder",
       {"quarvel", "--background", "--run-script", script, "--app-data", folder_.string()},
       108,
       std::nullopt},
      {"background overridden", {"quarvel", "--background=false", "--run-script", script}, 114, std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<const char*> argv;
    // The pointers borrow from the strings in the table, which outlive the parse; the loop
    // variable is a reference, so nothing is copied.
    for (const std::string& argument : test.arguments) argv.push_back(argument.c_str());
    const auto parsed = app::ParseAppOptions(argv);
    if (test.code) {
      // This must stop the test on failure, since reading error() from a result that holds options
      // is undefined.
      ASSERT_FALSE(parsed.has_value());
      EXPECT_EQ(parsed.error().code, *test.code) << parsed.error().text;
      continue;
    }
    ASSERT_TRUE(parsed.has_value()) << parsed.error().text;
    EXPECT_EQ(parsed->script_path, script);
    // Compares two optionals, so a row without a timeout passes only if the option stayed unset,
    // not if it became zero.
    EXPECT_EQ(parsed->script_timeout, test.timeout);
  }
}

// The same script options without --background go through the startup decision, with an empty
// environment so that variables of the machine running the test cannot change the result.
TEST_F(BackgroundRunTest, TheWindowedProgramTakesAStartupScript) {
  const std::string script = Put("s.js", "").string();
  const std::vector<const char*> argv = {"quarvel", "--run-script", script.c_str(), "--script-timeout", "2"};
  const auto decided = app::DecideStartup(argv, app_test::Environment({}));
  ASSERT_TRUE(decided.has_value());
  EXPECT_EQ(decided->script_path, script);
  EXPECT_FALSE(decided->background);
  EXPECT_EQ(decided->script_timeout, 2s);
}

}  // namespace
