// Tests of the packed optional id: it answers like std::optional<EntityId>, an engaged none id included.
#include <gtest/gtest.h>

#include "core/detail/OptionalId.h"

namespace model::detail {
namespace {

// Puts each case through OptionalId and std::optional<EntityId> side by side and expects the same
// answers, comparing every pair of cases as well; the second test then covers assignment and
// reset.
TEST(OptionalId, AnswersLikeAStandardOptional) {
  // Id 0, the none id and an id with only the top bit set are values that a packed form could
  // mistake for the empty state.
  const std::optional<EntityId> cases[] = {std::nullopt, EntityId{0}, EntityId{42}, EntityId::None(),
                                           EntityId{uint64_t{1} << 63}};
  for (const auto& expected : cases) {
    // Prints 0 for the empty case as well as for id 0.
    SCOPED_TRACE(expected ? expected->GetValue() : 0);
    const OptionalId id = expected;
    EXPECT_EQ(id.has_value(), expected.has_value());
    EXPECT_EQ(static_cast<std::optional<EntityId>>(id), expected);
    EXPECT_EQ(id.value_or(EntityId{7}), expected.value_or(EntityId{7}));
    EXPECT_TRUE(id == expected);
    for (const auto& other : cases) {
      EXPECT_EQ(id == OptionalId(other), expected == other);
      if (other) {
        EXPECT_EQ(id == *other, expected == *other);
      }
    }
    // Only an engaged id may be dereferenced; for the empty one, value() is the access that has to
    // throw.
    if (expected) {
      EXPECT_EQ(*id, *expected);
      EXPECT_EQ(id->GetValue(), expected->GetValue());
    } else {
      EXPECT_THROW(id.value(), std::bad_optional_access);
      EXPECT_TRUE(id == std::nullopt);
    }
  }
}

TEST(OptionalId, AssignsAndResets) {
  OptionalId id;
  id = EntityId::None();
  EXPECT_TRUE(id.has_value()) << "an engaged none id is present";
  id = std::nullopt;
  EXPECT_FALSE(id.has_value());
  id = EntityId{5};
  id.reset();
  EXPECT_FALSE(id);
}

}  // namespace
}  // namespace model::detail
