// Tests of the compact variant: inline and allocated alternatives behave as values through copies, moves and
// assignments, and neighbours placed in its tail padding survive them.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "core/detail/CompactVariant.h"

namespace model::detail {
namespace {

// Puts a variant with 32 bytes of inline room through copies, moves, assignments, typed access and
// visits. The alternatives are a small plain value, a type too big for that room, one that owns
// heap memory yet sits inline, and an empty one. Their equality operators let the tests compare
// whole values.
struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Too large to be stored inline.
struct Label {
  std::string text;
  std::vector<int> marks;
  friend bool operator==(const Label&, const Label&) = default;
};

struct Nothing {
  friend bool operator==(const Nothing&, const Nothing&) = default;
};

using Value = CompactVariant<32, Point, Label, std::vector<int>, Nothing>;

static_assert(Value::kStoredInline<Point> && Value::kStoredInline<std::vector<int>>);
static_assert(!Value::kStoredInline<Label>);
// The 32 bytes of room plus the index, rounded up to a multiple of 8, give 40; the bytes left
// after the index are the tail padding.
static_assert(sizeof(Value) == 40);

// With 100 characters the string outgrows the usual small-string buffer and owns memory of its
// own, so a bytewise copy of a Label would share it.
Label LongLabel() {
  return {std::string(100, 'x'), {1, 2, 3}};
}

TEST(CompactVariant, HoldsEachAlternativeAsAValue) {
  const Value values[] = {Point{1, 2}, LongLabel(), std::vector<int>{4, 5}, Nothing{}};
  for (size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(i);
    const Value& value = values[i];
    EXPECT_EQ(value.index(), i);
    Value copy = value;
    EXPECT_EQ(copy, value);
    Value moved = std::move(copy);
    EXPECT_EQ(moved, value);
    copy = moved;  // a moved-from variant may be assigned again
    EXPECT_EQ(copy, value);
    // Covers 4 x 4 = 16 pairs of old and new alternative, each by copy and by move, including
    // assignment over the same type.
    for (size_t j = 0; j < std::size(values); ++j) {
      Value assigned = values[j];
      assigned = value;
      EXPECT_EQ(assigned, value) << "over alternative " << j;
      Value move_assigned = values[j];
      move_assigned = Value(value);
      EXPECT_EQ(move_assigned, value) << "over alternative " << j;
    }
  }
}

TEST(CompactVariant, CopiesOfAnAllocatedAlternativeAreIndependent) {
  Value original = LongLabel();
  Value copy = original;
  copy.Get<Label>().text = "changed";
  EXPECT_EQ(original.Get<Label>().text, std::string(100, 'x'));
  copy = original;
  EXPECT_EQ(copy, original);
  copy.Get<Label>().marks.push_back(4);
  EXPECT_NE(copy, original);
}

TEST(CompactVariant, AccessByTypeChecksTheAlternative) {
  Value value = Point{3, 4};
  EXPECT_TRUE(value.Holds<Point>());
  EXPECT_EQ(value.GetIf<Label>(), nullptr);
  EXPECT_THROW(value.Get<Label>(), std::bad_variant_access);
  value.Get<Point>().y = 5;
  EXPECT_EQ(value.GetIf<Point>()->y, 5);
  value = LongLabel();
  EXPECT_FALSE(value.Holds<Point>());
  EXPECT_THROW(value.Get<Point>(), std::bad_variant_access);
  EXPECT_EQ(value.GetIf<Label>()->marks.size(), 3u);
  EXPECT_EQ(Value().index(), 0u) << "a default variant holds the first alternative";
}

TEST(CompactVariant, VisitsTheHeldValue) {
  Value value = LongLabel();
  const size_t size = std::as_const(value).Visit([](const auto& held) { return sizeof(held); });
  EXPECT_EQ(size, sizeof(Label));
  value.Visit([](auto& held) {
    // The lambda is compiled for all four alternatives and only Label has `text`, so the write
    // must sit behind `if constexpr`.
    if constexpr (std::is_same_v<std::decay_t<decltype(held)>, Label>) held.text = "visited";
  });
  EXPECT_EQ(value.Get<Label>().text, "visited");
}

TEST(CompactVariant, NeighboursInTheTailPaddingSurvive) {
  struct Holder {
    [[no_unique_address]] Value value;
    bool flag = true;
    uint32_t number = 0xdeadbeef;
  };
  // Holds only while flag and number fit inside Value's 40 bytes. An assignment that wrote all
  // sizeof(Value) bytes would then overwrite them, which the loop below would show.
  static_assert(sizeof(Holder) == sizeof(Value));
  Holder holder;
  const Value alternatives[] = {LongLabel(), Point{1, 1}, std::vector<int>(50, 7), Nothing{}, LongLabel()};
  for (const Value& alternative : alternatives) {
    holder.value = alternative;
    holder.value = Value(alternative);
    EXPECT_TRUE(holder.flag);
    EXPECT_EQ(holder.number, 0xdeadbeef);
  }
  Holder copy = holder;
  EXPECT_EQ(copy.value, holder.value);
  EXPECT_EQ(copy.number, 0xdeadbeef);
}

}  // namespace
}  // namespace model::detail
