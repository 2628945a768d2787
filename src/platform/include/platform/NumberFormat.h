// How the user's regional settings write numbers, as the plugin host shows them to plugins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct NumberFormat {
  std::string decimal = ".";
  // May be empty.
  std::string group = ",";
  // Digit group sizes from the decimal separator leftwards: [3] writes 1,234,567, [3, 2] 12,34,567.
  std::vector<int32_t> grouping = {3};
  // Whether the last size repeats for the remaining digits (without it, [3] writes 1234,567).
  bool grouping_repeats = true;
  std::string list = ",";

  friend bool operator==(const NumberFormat&, const NumberFormat&) = default;
};

struct GroupSizes {
  std::vector<int32_t> sizes;
  bool repeats = false;

  friend bool operator==(const GroupSizes&, const GroupSizes&) = default;
};

// The C library's grouping bytes (localeconv): each byte a size; CHAR_MAX stops grouping, the end of the text
// repeats the last size. "\3" gives [3] repeating, "\3\2" [3, 2] repeating, "\3\x7f" [3] not repeating.
GroupSizes ParseGrouping(std::string_view grouping);

// The list separator is ";" when the decimal separator is ",", else ",". Repeated trailing sizes collapse
// ([3, 3] repeating is [3]).
NumberFormat MakeNumberFormat(std::string_view decimal, std::string_view group, const GroupSizes& sizes);

// The numeric conventions of the user's locale (LC_ALL, LC_NUMERIC, LANG); the default record when the locale
// cannot be read or has no decimal separator.
NumberFormat UserNumberFormat();

}  // namespace platform
