// Typed 64-bit ids; an entity id is the index of its record in the model's record store.
#pragma once

#include <compare>
#include <cstdint>

namespace model {

struct EntityIdTag {};

template <typename Tag>
class Id {
 public:
  // The value with all bits set names nothing and never resolves.
  static constexpr uint64_t kNoneValue = ~uint64_t{0};

  constexpr Id() = default;
  constexpr explicit Id(uint64_t value) : value_(value) {}

  static constexpr Id None() { return Id{}; }

  constexpr uint64_t GetValue() const { return value_; }
  constexpr bool IsNone() const { return value_ == kNoneValue; }

  friend constexpr auto operator<=>(const Id&, const Id&) = default;

 private:
  uint64_t value_ = kNoneValue;
};

using EntityId = Id<EntityIdTag>;

// The entity ids from `begin` up to, not including, `end`.
struct EntityIdRange {
  uint64_t begin = 0;
  uint64_t end = 0;

  constexpr bool Contains(EntityId id) const { return id.GetValue() >= begin && id.GetValue() < end; }
  constexpr bool Empty() const { return begin == end; }
};

}  // namespace model
