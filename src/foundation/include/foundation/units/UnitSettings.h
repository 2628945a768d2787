// The model's length-unit settings: which unit lengths are shown and typed in, and how.
#pragma once

#include <cstdint>

namespace units {

struct UnitSettings {
  uint32_t lengthUnit = 4;  // index into the unit table; 4 is metres
  uint32_t decimals = 3;
  bool showSuffix = true;

  bool IsValid() const { return lengthUnit < 6 && decimals < 7; }
  friend bool operator==(const UnitSettings&, const UnitSettings&) = default;
};

}  // namespace units
