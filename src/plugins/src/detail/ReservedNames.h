// Names that Windows reserves for devices, which no plugin id or packaged file may take.
#pragma once

#include <string_view>

#include "foundation/text/AsciiCase.h"

namespace plugins::detail {

// con, prn, aux, nul, com0-9 and lpt0-9 in any letter case, alone or followed by "." and anything.
inline bool IsReservedDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  if (stem.size() != 3 && stem.size() != 4) return false;
  char head[3] = {AsciiLower(stem[0]), AsciiLower(stem[1]), AsciiLower(stem[2])};
  const std::string_view three(head, 3);
  if (stem.size() == 3) return three == "con" || three == "prn" || three == "aux" || three == "nul";
  return (three == "com" || three == "lpt") && stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace plugins::detail
