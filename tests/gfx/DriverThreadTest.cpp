// A headless context asks for the driver's command thread without a note from Mesa, a choice the user made in the
// environment stands, and the thread runs.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "gfx/HeadlessContext.h"

namespace {

constexpr const char* kCommandThreadOption = "mesa_glthread";
constexpr const char* kDebugOption = "MESA_DEBUG";

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void SetVariable(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

// Mesa names the command thread's queue "gl" after the process name.
bool CommandThreadRuns() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name.ends_with("gl0")) return true;
  }
  return false;
}

struct CommandThreadCase {
  std::optional<std::string> user_thread;
  std::optional<std::string> user_debug;
  std::string expected_thread;
  std::optional<std::string> expected_debug;
};

TEST(DriverThreadTest, AContextAsksForTheCommandThreadQuietlyUnlessTheUserChose) {
  const std::optional<std::string> outside_thread = Variable(kCommandThreadOption);
  const std::optional<std::string> outside_debug = Variable(kDebugOption);
  const CommandThreadCase cases[] = {
      {std::nullopt, std::nullopt, "true", "silent"}, {std::nullopt, "flush", "true", "flush"},
      {"false", std::nullopt, "false", std::nullopt}, {"0", "context", "0", "context"},
      {"true", std::nullopt, "true", std::nullopt},
  };
  for (const CommandThreadCase& c : cases) {
    SetVariable(kCommandThreadOption, c.user_thread);
    SetVariable(kDebugOption, c.user_debug);
    {
      auto context = gfx::HeadlessContext::Create();
      ASSERT_TRUE(context.has_value()) << context.error();
    }
    SCOPED_TRACE("the user set " + c.user_thread.value_or("nothing") + ", " + c.user_debug.value_or("nothing"));
    EXPECT_EQ(Variable(kCommandThreadOption), c.expected_thread);
    EXPECT_EQ(Variable(kDebugOption), c.expected_debug);
  }
  SetVariable(kCommandThreadOption, outside_thread);
  SetVariable(kDebugOption, outside_debug);
}

// The process's display reads the options once, when the first context opens it; the test's own environment
// decides then.
TEST(DriverThreadTest, TheCommandThreadRunsBehindAHeadlessContext) {
  if (const std::optional<std::string> chosen = Variable(kCommandThreadOption); chosen && *chosen != "true") {
    GTEST_SKIP() << "the environment chose " << *chosen;
  }
  auto context = gfx::HeadlessContext::Create();
  ASSERT_TRUE(context.has_value()) << context.error();
  glFinish();
  EXPECT_TRUE(CommandThreadRuns());
}

}  // namespace
