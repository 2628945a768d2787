// What kind of change an operation made, per drawing context and for the whole operation: 8-bit flags.
#pragma once

#include <cstdint>

namespace model {

enum class ChangeCategory : uint8_t {
  kNone = 0,
  kGeometry = 1,
  kContents = 2,
  kAppearance = 4,
  kTopology = 8,
  kVisibility = 16,
  kMetadata = 32,
};

constexpr ChangeCategory operator|(ChangeCategory a, ChangeCategory b) {
  return static_cast<ChangeCategory>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr ChangeCategory operator&(ChangeCategory a, ChangeCategory b) {
  return static_cast<ChangeCategory>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr ChangeCategory& operator|=(ChangeCategory& a, ChangeCategory b) {
  return a = a | b;
}

// True when the set holds at least one flag of `mask` (or, without a mask, any flag at all).
constexpr bool HasAny(ChangeCategory set, ChangeCategory mask = static_cast<ChangeCategory>(0xff)) {
  return (set & mask) != ChangeCategory::kNone;
}

// The categories that make a context's derived data stale.
inline constexpr ChangeCategory kStaleningCategories =
    ChangeCategory::kGeometry | ChangeCategory::kContents | ChangeCategory::kTopology;

}  // namespace model
