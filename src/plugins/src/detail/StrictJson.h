// Strict JSON reading that reports failure as a value, and the bounded number conversions every reader shares.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace plugins::detail {

// No comments and nothing but white space after the value; empty when the text is no JSON.
inline std::optional<nlohmann::json> ParseStrictJson(std::string_view text) {
  nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// Converting a double outside the target's range is undefined, so values are clamped first.
inline int32_t ClampToInt32(double value) {
  constexpr double kLow = std::numeric_limits<int32_t>::min();
  constexpr double kHigh = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(value, kLow, kHigh));
}

inline float ClampToFloat(double value) {
  constexpr double kHigh = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(value, -kHigh, kHigh));
}

// A number or boolean as a double; booleans read as 1 or 0.
inline double NumberOrBoolean(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  return value.get<double>();
}

// Writes compactly with non-ASCII text as UTF-8; bytes that are not UTF-8 become U+FFFD instead of an error.
inline std::string DumpCompact(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace plugins::detail
