// Tests of model errors: construction, copies and moves.
#include <gtest/gtest.h>

#include "model/ModelError.h"

namespace model {
namespace {

// Checks that moving an error, by construction or assignment, hands over its message and id lists
// and leaves just the code behind, that a copy equals its source, and that the factory functions
// set the code and ids. The numeric codes are spelled out, so renumbering the constants fails
// here.
TEST(ModelError, MoveLeavesCodeAndEmptiesTheRest) {
  ModelError source(ModelError::kNothingToReplay, "there is no model operation to undo", {1, 2}, {3});
  ModelError moved(std::move(source));
  EXPECT_EQ(moved.code, 5);
  EXPECT_EQ(moved.message, "there is no model operation to undo");
  EXPECT_EQ(moved.entity_ids, (std::vector<uint64_t>{1, 2}));
  EXPECT_EQ(moved.context_ids, (std::vector<uint64_t>{3}));
  EXPECT_EQ(source.code, 5);
  EXPECT_TRUE(source.message.empty());
  EXPECT_TRUE(source.entity_ids.empty());
  EXPECT_TRUE(source.context_ids.empty());

  ModelError target(ModelError::kGeometry, "x");
  target = std::move(moved);
  EXPECT_EQ(target.code, 5);
  EXPECT_EQ(target.entity_ids, (std::vector<uint64_t>{1, 2}));
  // Assignment must empty its source just as construction did. These reads of a moved-from object
  // are deliberate, because the emptied state is part of what is tested.
  EXPECT_TRUE(moved.message.empty());
  EXPECT_TRUE(moved.entity_ids.empty());
}

TEST(ModelError, CopyKeepsEverything) {
  const ModelError original(ModelError::kInvalidState, "cannot undo during a model operation");
  const ModelError copy = original;
  EXPECT_EQ(copy, original);
  EXPECT_TRUE(copy.entity_ids.empty());
  EXPECT_TRUE(copy.context_ids.empty());
}

TEST(ModelError, ShapedConstructionsNameTheirEntities) {
  const ModelError invalid = ModelError::InvalidEntity("invalid drawing element", EntityId{42});
  EXPECT_EQ(invalid.code, 0);
  EXPECT_EQ(invalid.entity_ids, (std::vector<uint64_t>{42}));
  // The entity is optional: without one the id list is empty and holds no placeholder id.
  EXPECT_TRUE(ModelError::InvalidEntity("model is not valid").entity_ids.empty());

  const ModelError geometry = ModelError::Geometry("move would collapse an edge", {7, 9});
  EXPECT_EQ(geometry.code, 1);
  EXPECT_EQ(geometry.entity_ids, (std::vector<uint64_t>{7, 9}));
}

}  // namespace
}  // namespace model
