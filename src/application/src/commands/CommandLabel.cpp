// The plain text of a command's label.
#include "application/commands/CommandLabel.h"

namespace application {

std::string_view PlainLabel(std::string_view label) {
  if (label.size() >= 2) label = label.substr(0, label.find("##"));
  // An icon glyph of the private use area, U+E000 to U+F8FF, is three bytes starting with 0xEE or 0xEF.
  if (label.size() >= 3) {
    const auto lead = static_cast<unsigned char>(label[0]);
    const auto second = static_cast<unsigned char>(label[1]);
    if (lead == 0xEE || (lead == 0xEF && second <= 0xA3)) label.remove_prefix(3);
  }
  while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
  return label;
}

}  // namespace application
