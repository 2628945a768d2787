// What users, scripts and agents type as a fillet radius, a chamfer distance or a bevel's "distance, angle" and
// "distance, distance".
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>

#include "tools/BevelValueText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto unit = static_cast<units::LengthUnit>(size % 6);
  for (const model::BevelProfile profile :
       {model::BevelProfile::kFillet, model::BevelProfile::kChamfer, model::BevelProfile::kBevel}) {
    const auto parsed = tools::ParseBevelValue(text, model::BevelOptions{.profile = profile}, unit);
    if (!parsed) continue;
    if (!std::isfinite(parsed->distance) || !(parsed->distance > 0)) __builtin_trap();
    if (!(parsed->angle > 0 && parsed->angle < std::numbers::pi)) __builtin_trap();
    if (parsed->second_distance && !(std::isfinite(*parsed->second_distance) && *parsed->second_distance > 0)) {
      __builtin_trap();
    }
  }
  return 0;
}
