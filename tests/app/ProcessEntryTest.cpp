// The process entry's early ends, in the order it takes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/ProcessEntry.h"

namespace {

namespace fs = std::filesystem;

class ProcessEntryTest : public app_test::ScratchFolderTest {
 protected:
  // Runs DecideStartup as the process entry would, with a made-up environment in place of the real
  // one. The pointers in argv refer to the strings in arguments, which is taken by value and so
  // outlives the call.
  std::expected<app::AppOptions, app::ExitOutcome> Decide(std::vector<std::string> arguments,
                                                          std::map<std::string, std::string> variables = {}) {
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return app::DecideStartup(argv, app_test::Environment(std::move(variables)));
  }
};

TEST_F(ProcessEntryTest, EndsEarlyWithCodeAndText) {
  const fs::path unwritable = Folder("unwritable");
  // A directory that already has the probe file's name makes opening it fail for any user, whereas
  // removed write permission would not stop root.
  fs::create_directory(unwritable / ".quarvel-write-test");  // the probe file cannot be opened
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> variables;
    // Code and text are compared together. Two cases share the unwritable folder: with the
    // profiler variable set, its message wins, which proves that it is checked before the folder
    // is touched.
    app::ExitOutcome outcome;
  } cases[] = {
      {"ArgumentNotUtf8", {"quarvel", "model\xff.qrvl"}, {}, {1, "Could not decode a command-line argument.\n"}},
      {"ProgramPathNotUtf8", {"/opt/\xc3(/quarvel"}, {}, {1, "Could not decode a command-line argument.\n"}},
      {"SurrogateEncoded", {"quarvel", "\xed\xa0\x80"}, {}, {1, "Could not decode a command-line argument.\n"}},
      {"ProfilerVariable",
       {"quarvel", "model.qrvl"},
       {{"QUARVEL_WAIT_FOR_TRACY", "1"}},
       {1, "QUARVEL_WAIT_FOR_TRACY requires a build with QUARVEL_ENABLE_TRACY=ON.\n"}},
      {"ProfilerVariableBeforeTheDataFolder",
       {"quarvel", "--app-data", unwritable.string()},
       {{"QUARVEL_WAIT_FOR_TRACY", "yes"}},
       {1, "QUARVEL_WAIT_FOR_TRACY requires a build with QUARVEL_ENABLE_TRACY=ON.\n"}},
      {"UnwritableDataFolder",
       {"quarvel", "--app-data", unwritable.string()},
       {},
       {1, "quarvel: --app-data: cannot write to the data directory " + unwritable.string() + "\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decided = Decide(c.arguments, c.variables);
    // The error may be read only when no options were returned, so this has to stop the test
    // first.
    ASSERT_FALSE(decided);
    EXPECT_EQ(decided.error(), c.outcome);
  }
}

TEST_F(ProcessEntryTest, ParseErrorsComeBeforeTheProfilerVariable) {
  // Both the arguments and the variable are at fault. The variable would end with code 1, so 105
  // shows that the parser's error was taken first.
  const auto decided = Decide({"quarvel", "--snapshot-ui", "ui.txt"}, {{"QUARVEL_WAIT_FOR_TRACY", "1"}});
  ASSERT_FALSE(decided);
  EXPECT_EQ(decided.error().code, 105);
}

TEST_F(ProcessEntryTest, StartsTheWindowOtherwise) {
  // An empty argument is valid UTF-8 (an empty model path); an empty profiler variable is ignored.
  const auto plain = Decide({"quarvel", ""}, {{"QUARVEL_WAIT_FOR_TRACY", ""}});
  ASSERT_TRUE(plain) << plain.error().text;
  EXPECT_TRUE(plain->model_path.empty());

  // A data folder the user named is created here already; one from the environment is left to the App.
  const fs::path named = folder_ / "named" / "data";
  // The option and the environment name different folders. The option wins, and the checks below
  // show that the other one is not created.
  const auto with_folder = Decide({"quarvel", "--app-data", named.string(), "m\xc3\xa9.qrvl"},
                                  {{"QUARVEL_DATA_DIR", (folder_ / "file").string()}});
  ASSERT_TRUE(with_folder) << with_folder.error().text;
  EXPECT_TRUE(fs::is_directory(named));
  // The write test cleans up after itself, so no probe file stays in the user's folder.
  EXPECT_FALSE(fs::exists(named / ".quarvel-write-test"));
  EXPECT_FALSE(fs::exists(folder_ / "file"));
  // Non-ASCII but valid UTF-8 gets through unchanged, in contrast to the byte sequences rejected
  // above.
  EXPECT_EQ(with_folder->model_path, "m\xc3\xa9.qrvl");
}

}  // namespace
