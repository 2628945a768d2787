// An optional entity id in nine bytes with alignment 1, so that a record holding several stays small.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "model/Id.h"

namespace model::detail {

// Reads like std::optional<EntityId>: an engaged none id is not the same as no id. The value is returned by copy,
// since its bytes are not aligned for a reference.
class OptionalId {
 public:
  constexpr OptionalId() = default;
  constexpr OptionalId(std::nullopt_t) {}          // NOLINT: converts implicitly like std::optional
  OptionalId(EntityId id) { Set(id); }             // NOLINT
  OptionalId(const std::optional<EntityId>& id) {  // NOLINT
    if (id) Set(*id);
  }

  bool has_value() const { return engaged_; }
  explicit operator bool() const { return engaged_; }
  EntityId operator*() const {
    uint64_t value;
    std::memcpy(&value, bytes_.data(), sizeof value);
    return EntityId(value);
  }
  EntityId value() const {
    if (!engaged_) throw std::bad_optional_access();
    return **this;
  }
  EntityId value_or(EntityId fallback) const { return engaged_ ? **this : fallback; }
  void reset() { *this = OptionalId(); }

  // Member access through a copy of the id.
  struct Arrow {
    EntityId id;
    const EntityId* operator->() const { return &id; }
  };
  Arrow operator->() const { return {**this}; }

  operator std::optional<EntityId>() const {  // NOLINT
    return engaged_ ? std::optional<EntityId>(**this) : std::nullopt;
  }

  friend bool operator==(const OptionalId& a, const OptionalId& b) {
    return a.engaged_ == b.engaged_ && (!a.engaged_ || *a == *b);
  }
  friend bool operator==(const OptionalId& a, EntityId b) { return a.engaged_ && *a == b; }
  friend bool operator==(const OptionalId& a, std::nullopt_t) { return !a.engaged_; }
  friend bool operator==(const OptionalId& a, const std::optional<EntityId>& b) { return a == OptionalId(b); }

 private:
  void Set(EntityId id) {
    const uint64_t value = id.GetValue();
    std::memcpy(bytes_.data(), &value, sizeof value);
    engaged_ = true;
  }

  std::array<unsigned char, 8> bytes_{};
  bool engaged_ = false;
};

static_assert(sizeof(OptionalId) == 9 && alignof(OptionalId) == 1);

}  // namespace model::detail
