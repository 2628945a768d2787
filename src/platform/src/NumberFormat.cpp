// The user's number format from the C library's numeric conventions of the environment's locale.
#include "platform/NumberFormat.h"

#include <locale.h>

#include <climits>

namespace platform {

GroupSizes ParseGrouping(std::string_view grouping) {
  GroupSizes parsed;
  for (const char byte : grouping) {
    if (byte <= 0 || byte == CHAR_MAX) return parsed;
    parsed.sizes.push_back(byte);
  }
  parsed.repeats = !parsed.sizes.empty();
  return parsed;
}

NumberFormat MakeNumberFormat(std::string_view decimal, std::string_view group, const GroupSizes& sizes) {
  NumberFormat format{.decimal = std::string(decimal),
                      .group = std::string(group),
                      .grouping = sizes.sizes,
                      .list = decimal == "," ? ";" : ","};
  if (sizes.repeats) {
    while (format.grouping.size() > 1 && format.grouping.back() == format.grouping[format.grouping.size() - 2]) {
      format.grouping.pop_back();
    }
    format.grouping_repeats = true;
  } else {
    format.grouping_repeats = format.grouping.empty();
  }
  return format;
}

NumberFormat UserNumberFormat() {
  // A locale object of its own, made current on this thread only while it is read: the process's C locale (which
  // the program leaves at "C") is not touched.
  const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return {};
  const locale_t previous = uselocale(user);
  const lconv* conventions = localeconv();
  const std::string decimal = conventions->decimal_point ? conventions->decimal_point : "";
  const std::string group = conventions->thousands_sep ? conventions->thousands_sep : "";
  const std::string grouping = conventions->grouping ? conventions->grouping : "";
  uselocale(previous);
  freelocale(user);
  if (decimal.empty()) return {};
  return MakeNumberFormat(decimal, group, ParseGrouping(grouping));
}

}  // namespace platform
