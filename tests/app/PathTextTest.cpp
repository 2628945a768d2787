// Path text, the environment reader and the shared colours.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Colors.h"
#include "app/Environment.h"
#include "app/PathText.h"

namespace {

// Each invalid piece becomes U+FFFD, the bytes ef bf bd. The stray byte and the cut-off sequence
// give one each, while the encoded surrogate gives three, one for each of its bytes. The literals
// are split before "b" because a hex escape would otherwise swallow that letter as another digit.
TEST(PathToUtf8Test, KeepsUtf8AndReplacesOtherBytes) {
  const struct {
    std::string path, text;
  } cases[] = {
      {"", ""},
      {"/home/user/caf\xc3\xa9.qrvl", "/home/user/caf\xc3\xa9.qrvl"},
      {"./a//b/../c", "./a//b/../c"},  // no normalisation
      {"/tmp/a\xff"
       "b",
       "/tmp/a\xef\xbf\xbd"
       "b"},                                                     // a stray byte
      {"/tmp/\xc3", "/tmp/\xef\xbf\xbd"},                        // a sequence cut short
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // an encoded surrogate
  };
  for (const auto& c : cases) {
    // Names the failing case, as the comparison alone would not tell which path was converted.
    SCOPED_TRACE(c.path);
    EXPECT_EQ(app::PathToUtf8(std::filesystem::path(c.path)), c.text);
  }
}

TEST(GetEnvTest, EmptyReadsAsUnset) {
  ::unsetenv("QUARVEL_APP_TEST_VARIABLE");
  EXPECT_EQ(app::GetEnv("QUARVEL_APP_TEST_VARIABLE"), std::nullopt);
  ::setenv("QUARVEL_APP_TEST_VARIABLE", "", 1);
  // A variable set to nothing counts as missing, but a single space is a value and is returned
  // untrimmed.
  EXPECT_EQ(app::GetEnv("QUARVEL_APP_TEST_VARIABLE"), std::nullopt);
  ::setenv("QUARVEL_APP_TEST_VARIABLE", " ", 1);
  EXPECT_EQ(app::GetEnv("QUARVEL_APP_TEST_VARIABLE"), " ");
  ::unsetenv("QUARVEL_APP_TEST_VARIABLE");
}

TEST(ColorsTest, DefaultTextColorIsTheNearestFloatToTwelveHundredths) {
  // The comparison is exact, so a constant computed another way and off by one float step would
  // fail.
  EXPECT_EQ(app::kDefaultTextColor, (model::Color{0.12f, 0.12f, 0.12f, 1.0f}));
  EXPECT_EQ(app::kOpaqueWhite, (model::Color{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(app::kOpaqueBlack, (model::Color{0.0f, 0.0f, 0.0f, 1.0f}));
}

}  // namespace
