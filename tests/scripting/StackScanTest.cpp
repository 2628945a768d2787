/*
 * Checks that FindErrorLine picks, from a script stack trace, the line number of the first usable
 * frame at a given location.
 */
#include <gtest/gtest.h>

#include "detail/StackScan.h"

namespace scripting::detail {
namespace {

TEST(StackScanTest, FindsTheFirstLineOfTheLocation) {
  const struct {
    const char* stack;
    const char* location;
    std::optional<int32_t> line;
  } cases[] = {
      {"f@/s/main.js:3:7\n@/s/main.js:9:1\n", "/s/main.js", 3},
      {"g@/s/lib.js:4:2\nf@/s/main.js:12:1\n", "/s/main.js", 12},
      {"async*f@/s/main.js:5:3\n", "/s/main.js", 5},
      {"@/s/a:b.js:6:1\n", "/s/a:b.js", 6},
      {"@<console>:2:5", "<console>", 2},
      {"@/s/main.js:0:1\n@/s/main.js:8:1", "/s/main.js", 8},
      {"@/s/main.js:-4:1", "/s/main.js", std::nullopt},
      {"@/s/main.js:99999999999:1", "/s/main.js", std::nullopt},
      {"@/s/main.js:x:1", "/s/main.js", std::nullopt},
      {"@/s/main.js:7", "/s/main.js", std::nullopt},
      {"@/s/main.jsx:7:1", "/s/main.js", std::nullopt},
      {"no place here\n", "/s/main.js", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.stack);
    EXPECT_EQ(FindErrorLine(test.stack, test.location), test.line);
  }
}

}  // namespace
}  // namespace scripting::detail
