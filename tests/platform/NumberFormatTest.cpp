/*
 * Checks how C library locale data becomes a number format. Grouping bytes are parsed into sizes
 * and a repeat flag, and those sizes are combined with the separators into one record; both steps
 * are tested on literal input. Reading the user's own format depends on LC_ALL, which is shared by
 * the whole process, so those tests run in a fixture that puts the variable back.
 */
#include <gtest/gtest.h>
#include <locale.h>

#include <string>

#include "platform/NumberFormat.h"

namespace {

using platform::GroupSizes;
using platform::NumberFormat;

TEST(ParseGrouping, ReadsTheCLibraryGroupingBytes) {
  // The flag is true when the bytes simply run out, because the last size then repeats: "\3"
  // groups 1234567 as 1.234.567. A CHAR_MAX byte stops the grouping, so "\3\x7f" gives 1234.567.
  const std::pair<std::string, GroupSizes> cases[] = {
      {"\3", {{3}, true}},
      {"\3\2", {{3, 2}, true}},
      {"\3\x7f", {{3}, false}},
      {"\3\2\x7f", {{3, 2}, false}},
      {"", {{}, false}},
      {"\x7f", {{}, false}},
      // A negative byte ends grouping as CHAR_MAX does.
      {"\3\xff", {{3}, false}},
  };
  for (const auto& [bytes, sizes] : cases) {
    EXPECT_EQ(platform::ParseGrouping(bytes), sizes) << testing::PrintToString(bytes);
  }
}

TEST(MakeNumberFormat, ChoosesTheListSeparatorAndCollapsesRepeatedSizes) {
  // A decimal comma moves the list separator to ";", since "1,5,2" could not be split reliably.
  EXPECT_EQ(platform::MakeNumberFormat(",", ".", {{3}, true}),
            (NumberFormat{.decimal = ",", .group = ".", .grouping = {3}, .grouping_repeats = true, .list = ";"}));
  EXPECT_EQ(platform::MakeNumberFormat(".", ",", {{3, 2}, true}),
            (NumberFormat{.decimal = ".", .group = ",", .grouping = {3, 2}, .grouping_repeats = true, .list = ","}));
  EXPECT_EQ(platform::MakeNumberFormat(".", ",", {{3, 3, 3}, true}).grouping, std::vector<int32_t>{3});
  const NumberFormat once = platform::MakeNumberFormat(".", ",", {{3}, false});
  EXPECT_EQ(once.grouping, std::vector<int32_t>{3});
  EXPECT_FALSE(once.grouping_repeats);
  // Sizes that repeat without the flag stay as given.
  EXPECT_EQ(platform::MakeNumberFormat(".", ",", {{3, 3}, false}).grouping, (std::vector<int32_t>{3, 3}));
  // No sizes at all: nothing to repeat, and nothing stops repeating.
  const NumberFormat ungrouped = platform::MakeNumberFormat(",", "", {});
  EXPECT_TRUE(ungrouped.grouping.empty());
  EXPECT_TRUE(ungrouped.grouping_repeats);
  EXPECT_EQ(ungrouped.group, "");
}

// Sets LC_ALL for one test and restores it.
class UserNumberFormatTest : public testing::Test {
 protected:
  void SetUp() override {
    // An LC_ALL that was not set leaves saved_ empty, which makes TearDown remove the variable
    // instead of setting it.
    if (const char* value = std::getenv("LC_ALL")) saved_ = value;
  }
  void TearDown() override {
    if (saved_) {
      setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }

  std::optional<std::string> saved_;
};

TEST_F(UserNumberFormatTest, ReadsTheEnvironmentsLocaleLeavingTheProcessLocale) {
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(platform::UserNumberFormat(), platform::MakeNumberFormat(".", "", {}));
  EXPECT_EQ(std::string(localeconv()->decimal_point), ".");
  // Only present when the machine has generated the locale.
  const locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
  if (german == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  freelocale(german);
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(platform::UserNumberFormat(),
            (NumberFormat{.decimal = ",", .group = ".", .grouping = {3}, .grouping_repeats = true, .list = ";"}));
  // The German comma must stay out of the process locale, or printf and strtod would start using
  // it.
  EXPECT_EQ(std::string(localeconv()->decimal_point), ".");
}

TEST_F(UserNumberFormatTest, AnUnknownLocaleGivesTheDefaultRecord) {
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  EXPECT_EQ(platform::UserNumberFormat(), NumberFormat{});
}

}  // namespace
