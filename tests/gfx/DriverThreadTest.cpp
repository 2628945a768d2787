// A headless context asks for the driver's command thread, and a choice the user made in the environment stands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "gfx/HeadlessContext.h"

namespace {

constexpr const char* kCommandThreadOption = "mesa_glthread";

std::optional<std::string> CommandThreadOption() {
  const char* value = std::getenv(kCommandThreadOption);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void SetCommandThreadOption(const std::optional<std::string>& value) {
  if (value) {
    setenv(kCommandThreadOption, value->c_str(), 1);
  } else {
    unsetenv(kCommandThreadOption);
  }
}

struct CommandThreadCase {
  std::optional<std::string> user_value;
  std::string expected;
};

TEST(DriverThreadTest, AContextAsksForTheCommandThreadUnlessTheUserChose) {
  const std::optional<std::string> outside = CommandThreadOption();
  const CommandThreadCase cases[] = {{std::nullopt, "true"}, {"false", "false"}, {"0", "0"}, {"true", "true"}};
  for (const CommandThreadCase& c : cases) {
    SetCommandThreadOption(c.user_value);
    {
      auto context = gfx::HeadlessContext::Create();
      ASSERT_TRUE(context.has_value()) << context.error();
    }
    EXPECT_EQ(CommandThreadOption(), c.expected) << "the user set " << c.user_value.value_or("nothing");
  }
  SetCommandThreadOption(outside);
}

}  // namespace
