// Tests of planes and annotation records carried through affine transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/SectionPlane.h"
#include "operations/detail/AnnotationTransform.h"

namespace model {
namespace {

using Affine = cgmath::Affine3<double>;
using P3 = cgmath::Point3<double>;
using V3 = cgmath::Vector3<double>;

// Checks TransformPlane and detail::TransformAnnotation against results worked out by hand.
// TransformPlane returns a new plane or nothing. TransformAnnotation rewrites the payload in place
// and returns a bool, so the tests read the record back after the call. What a false result leaves
// behind depends on the kind: a dimension is already changed, while a section plane or a guide is
// untouched.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// For normals that went through square roots and divisions; results with exact arithmetic are
// compared with EXPECT_EQ instead.
void ExpectNear(const V3& actual, const V3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

TEST(TransformPlaneTest, NormalStaysPerpendicularAndUnit) {
  const double r = 1 / std::sqrt(2.0);
  const V3 normal{r, r, 0};
  // Two directions inside the plane through the origin with that normal.
  const V3 in_plane_a{1, -1, 0};
  const V3 in_plane_b{0, 0, 1};
  struct Row {
    const char* name;
    Affine transform;
  };
  const std::vector<Row> rows = {
      {"mirror in x", Affine::Scaling(-1, 1, 1)},
      {"non-uniform scale", Affine::Scaling(2, 1, 1)},
      {"shear", Affine({1, 0, 0}, {3, 1, 0}, {0, 0, 1}, {5, 6, 7})},
      {"rotation", Affine::Rotation({1, 2, 3}, {0, 0, 1}, 30)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto mapped = TransformPlane({0, 0, 0}, normal, row.transform);
    ASSERT_TRUE(mapped.has_value());
    EXPECT_EQ(mapped->point, row.transform.TransformPoint({0, 0, 0}));
    EXPECT_NEAR(cgmath::Length(mapped->normal), 1.0, 1e-12);
    // A normal may not be mapped like a direction. Under the scale of 2 in x, {1, -1, 0} becomes
    // {2, -1, 0}. The right normal {1, 2, 0} gives 2 - 2 = 0 with it, while the plainly scaled {2,
    // 1, 0} would give 4 - 1 = 3. Two independent directions in the plane are enough to fix the
    // normal up to its sign.
    EXPECT_NEAR(cgmath::Dot(mapped->normal, row.transform.TransformVector(in_plane_a)), 0.0, 1e-12);
    EXPECT_NEAR(cgmath::Dot(mapped->normal, row.transform.TransformVector(in_plane_b)), 0.0, 1e-12);
  }
  // A non-uniform scale turns the normal toward the squeezed axis; a mirror keeps the side the normal faces.
  ExpectNear(TransformPlane({0, 0, 0}, normal, Affine::Scaling(2, 1, 1))->normal, V3{1, 2, 0} / std::sqrt(5.0));
  // The mirror's determinant is negative, yet the normal is not flipped as a whole; just its x
  // changes sign.
  ExpectNear(TransformPlane({0, 0, 0}, normal, Affine::Scaling(-1, 1, 1))->normal, V3{-r, r, 0});
}

TEST(TransformPlaneTest, UniformScaleKeepsTheNormal) {
  const auto mapped = TransformPlane({1, 2, 3}, {0, 0, 1}, Affine::Scaling(2, 2, 2));
  ASSERT_TRUE(mapped.has_value());
  EXPECT_EQ(mapped->point, (P3{2, 4, 6}));
  // The scale changes the normal's length, and making it unit again restores it exactly.
  EXPECT_EQ(mapped->normal, (V3{0, 0, 1}));
}

TEST(TransformPlaneTest, SingularOrNonFiniteResultsAreEmpty) {
  struct Row {
    const char* name;
    Affine transform;
  };
  const std::vector<Row> rows = {
      {"zero scale factor", Affine::Scaling(1, 0, 1)},
      {"NaN entry", Affine::Scaling(kNan, 1, 1)},
      {"point out of range", Affine({1e308, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1e308, 0, 0})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The point's x of 1 matters for the last row: 1e308 * 1 + 1e308 is 2e308, beyond the largest
    // double of about 1.8e308, although that matrix can be inverted.
    EXPECT_FALSE(TransformPlane({1, 0, 0}, {0, 0, 1}, row.transform).has_value());
  }
}

detail::TextRecord LeaderText() {
  detail::TextRecord text;
  // No screen position is set, which is what makes this a leader text; the screen text test adds
  // one.
  text.text = "note";
  text.point = {1, 0, 0};
  text.leader = {0, 0, 2};
  return text;
}

detail::DimensionRecord UnitDimension() {
  detail::DimensionRecord dimension;
  dimension.end = {1, 0, 0};
  // Already perpendicular to the measured line, so any correction seen in a test comes from the
  // transform.
  dimension.offset = {0, 1, 0};
  dimension.text = "<>";
  return dimension;
}

TEST(TransformAnnotationTest, LeaderTextMovesPointAndTurnsLeader) {
  detail::EntityPayload payload = LeaderText();
  const Affine transform({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 0, 0});  // a quarter turn, then a shift
  EXPECT_TRUE(detail::TransformAnnotation(payload, transform));
  const auto& text = payload.Get<detail::TextRecord>();
  // The turn takes {1, 0, 0} to {0, 1, 0} and the shift adds 10 in x. The leader is a direction,
  // so the shift does not touch it, and it lies along the axis of the turn.
  EXPECT_EQ(text.point, (P3{10, 1, 0}));
  EXPECT_EQ(text.leader, (V3{0, 0, 2}));
}

TEST(TransformAnnotationTest, ScreenTextNeverMoves) {
  detail::TextRecord screen = LeaderText();
  screen.point = {};
  screen.leader = {};
  screen.screen_position = {{0.5, 0.5}};
  // The zero scale would collapse anything placed in the model, so success here shows that the
  // transform plays no part.
  for (const Affine& transform : {Affine::Translation({1, 2, 3}), Affine::Scaling(0, 0, 0)}) {
    detail::EntityPayload payload = screen;
    EXPECT_TRUE(detail::TransformAnnotation(payload, transform));
    EXPECT_EQ(payload.Get<detail::TextRecord>(), screen);
  }
  // The answer is the text's own validity.
  screen.text.clear();
  detail::EntityPayload invalid = screen;
  EXPECT_FALSE(detail::TransformAnnotation(invalid, Affine::Translation({1, 2, 3})));
}

TEST(TransformAnnotationTest, DimensionOffsetStaysPerpendicular) {
  detail::EntityPayload payload = UnitDimension();
  // Sliding y along x would tilt the offset toward the measured line.
  const Affine shear({1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 0, 5});
  EXPECT_TRUE(detail::TransformAnnotation(payload, shear));
  const auto& dimension = payload.Get<detail::DimensionRecord>();
  EXPECT_EQ(dimension.start, (P3{0, 0, 5}));
  EXPECT_EQ(dimension.end, (P3{1, 0, 5}));
  // The shear takes the offset {0, 1, 0} to {1, 1, 0}; removing the part along the x axis gives
  // {0, 1, 0} again.
  EXPECT_EQ(dimension.offset, (V3{0, 1, 0}));
  EXPECT_EQ(dimension.text, "<>");
}

TEST(TransformAnnotationTest, DimensionCollapsingFailsButIsChanged) {
  detail::EntityPayload payload = UnitDimension();
  EXPECT_FALSE(detail::TransformAnnotation(payload, Affine::Scaling(1e-10, 1, 1)));
  // The new end is written before the result is judged, so a caller that needs the old record
  // after a failure must keep a copy.
  EXPECT_EQ(payload.Get<detail::DimensionRecord>().end, (P3{1e-10, 0, 0}));
}

TEST(TransformAnnotationTest, SectionPlaneChangesOnlyOnSuccess) {
  detail::SectionPlaneRecord plane;
  plane.point = {0, 0, 1};
  plane.normal = {0, 0, 1};
  plane.name = "Cut";
  detail::EntityPayload moved = plane;
  EXPECT_TRUE(detail::TransformAnnotation(moved, Affine::Scaling(1, 1, -2)));
  EXPECT_EQ(moved.Get<detail::SectionPlaneRecord>().point, (P3{0, 0, -2}));
  // The normal's z is divided by -2 and made unit again, so it turns to the other side along with
  // the point.
  EXPECT_EQ(moved.Get<detail::SectionPlaneRecord>().normal, (V3{0, 0, -1}));

  detail::EntityPayload flattened = plane;
  EXPECT_FALSE(detail::TransformAnnotation(flattened, Affine::Scaling(1, 1, 0)));
  EXPECT_EQ(flattened.Get<detail::SectionPlaneRecord>(), plane);
}

TEST(TransformAnnotationTest, OtherKindsAreLeftAlone) {
  detail::GuideRecord guide;
  guide.position = {1, 2, 3};
  guide.direction = {0, 0, 1};
  detail::EntityPayload payload = guide;
  // A guide gives false even for a plain shift, so false can also mean that the kind is not
  // handled here.
  EXPECT_FALSE(detail::TransformAnnotation(payload, Affine::Translation({1, 0, 0})));
  EXPECT_EQ(payload.Get<detail::GuideRecord>(), guide);
}

}  // namespace
}  // namespace model
