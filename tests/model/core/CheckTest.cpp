// Tests of the CHECK facility: the one critical line it logs and the abort that follows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "CheckLog.h"
#include "core/detail/Check.h"

namespace model::detail {
namespace {

// Death tests read standard error; the default logger writes to standard output.
void FailWithArgument(uint64_t entity) {
  test::LogChecksToStderr();
  const bool valid = false;
  QUARVEL_CHECK(valid, "src/model/src/Entity", "entity {} does not resolve as its requested type", entity);
}

TEST(CheckDeathTest, FailureLogsOneCriticalLineAndAborts) {
  // Anchored on both ends: exactly one line, and no exit handler ran after it.
  EXPECT_DEATH(
      {
        std::atexit([] { std::fputs("exit handler ran\n", stderr); });
        FailWithArgument(17);
      },
      "^[^\n]*\\[critical\\] CHECK FAILED: valid  \\[src/model/src/Entity:[0-9]+\\] entity 17 does not resolve as "
      "its requested type\n$");
}

TEST(CheckDeathTest, MessagesWithoutOrWithSignedArguments) {
  EXPECT_DEATH(
      {
        test::LogChecksToStderr();
        QUARVEL_CHECK(1 + 1 == 3, "src/model/src/History", "history lost its active operation");
      },
      "CHECK FAILED: 1 \\+ 1 == 3  \\[src/model/src/History:[0-9]+\\] history lost its active operation");
  EXPECT_DEATH(
      {
        test::LogChecksToStderr();
        QUARVEL_CHECK(false, "src/model/src/MutationWriter", "list {} is out of range", int32_t{-3});
      },
      "list -3 is out of range");
}

TEST(Check, PassingCheckDoesNothing) {
  int evaluations = 0;
  QUARVEL_CHECK(++evaluations == 1, "src/model/src/Entity", "never");
  EXPECT_EQ(evaluations, 1);
}

}  // namespace
}  // namespace model::detail
