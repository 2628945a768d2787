// Names that Windows reserves for devices, which no plugin id or packaged file may take.
#pragma once

#include <string_view>

namespace plugins::detail {

// con, prn, aux, nul, com0-9 and lpt0-9 in any letter case, alone or followed by "." and anything.
inline bool IsReservedDeviceName(std::string_view name) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::string_view stem = name.substr(0, name.find('.'));
  if (stem.size() != 3 && stem.size() != 4) return false;
  char head[3] = {lower(stem[0]), lower(stem[1]), lower(stem[2])};
  const std::string_view three(head, 3);
  if (stem.size() == 3) return three == "con" || three == "prn" || three == "aux" || three == "nul";
  return (three == "com" || three == "lpt") && stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace plugins::detail
