/*
 * Takes a dimension tool through its gesture with simulated events and reads the result from the
 * root entities. The start and the end come first, by two clicks or by one click on an edge, and
 * then the offset is placed by a click or a typed length. The camera looks straight down blue, so
 * that pixels map onto the ground plane around the measured edge.
 */
#include <gtest/gtest.h>

#include "TransformToolFixture.h"
#include "model/LinearDimension.h"
#include "model/Model.h"
#include "tools/DimensionTool.h"

namespace tools::test {
namespace {

// Close above the right square, whose bottom edge runs from (3, 0, 0) to (4, 0, 0).
class DimensionToolTest : public TransformToolFixture {
 protected:
  void SetUp() override {
    view.GetCamera() = camera::Camera::MakeCamera({3.5, 1, 5}, {3.5, 1, 0}, {0, 1, 0}, true, 45);
  }

  DimensionTool tool;
};

TEST_F(DimensionToolTest, TwoClicksAndAnOffsetClickMakeOneDimension) {
  ExpectConsumed(Click(tool, P3{3, 0, 0}));
  EXPECT_EQ(tool.Status().message, "Click the end point.");
  ExpectConsumed(Click(tool, P3{4, 0, 0}));
  ASSERT_TRUE(tool.HasEnd());
  ExpectConsumed(Move(tool, Screen({3.5, -0.5, 0})));
  // The offset is measured from the line between the ends: y = -0.5 under an edge at y = 0 gives
  // (0, -0.5, 0). It comes from a free pixel position rather than a snap, hence the wider
  // tolerance below.
  const ToolResult placed = Click(tool, P3{3.5, -0.5, 0});
  ExpectConsumed(placed);
  ASSERT_TRUE(placed->changes.has_value());

  const auto dimensions = Root().GetDimensions();
  ASSERT_EQ(dimensions.size(), 1u);
  ExpectNear(dimensions.front().GetStart(), P3{3, 0, 0});
  ExpectNear(dimensions.front().GetEnd(), P3{4, 0, 0});
  ExpectNear(dimensions.front().GetOffset(), V3{0, -0.5, 0}, 0.02);
  EXPECT_EQ(scene.model.GetUndoCount(), 1u);
  EXPECT_EQ(scene.model.GetUndoName(), "Dimension");
  EXPECT_FALSE(tool.HasEnd()) << "ready for the next dimension";
}

TEST_F(DimensionToolTest, AClickOnAnEdgeTakesBothEndsAndATypedOffsetPlacesIt) {
  ExpectConsumed(Click(tool, P3{3.3, 0, 0}));
  ASSERT_TRUE(tool.HasEnd());
  // The pointer chooses the side and the typed number only the distance: with the pointer at y =
  // -0.2, typing 0.4 gives an offset of -0.4 along green.
  ExpectConsumed(Move(tool, Screen({3.5, -0.2, 0})));
  ExpectConsumed(Type(tool, "0.4"));
  EXPECT_EQ(tool.MeasurementState().message, "→ 0.400 m");
  ExpectConsumed(Enter(tool));
  const auto dimensions = Root().GetDimensions();
  ASSERT_EQ(dimensions.size(), 1u);
  ExpectNear(dimensions.front().GetOffset(), V3{0, -0.4, 0});
}

}  // namespace
}  // namespace tools::test
