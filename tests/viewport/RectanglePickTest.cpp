// Tests of the window and crossing rectangle pick and of its segment test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "PickFixture.h"
#include "detail/RectanglePick.h"

namespace viewport::test {
namespace {

using detail::PickInRectangle;

// The screen rectangle spanned by two world points.
PickRect RectBetween(const PickScene& pick, const P3& a, const P3& b) {
  // Which world corner ends up at the left or top depends on the view, so min and abs put the two
  // in order. Without them a pair given the other way round would yield a negative width or
  // height, which PickInRectangle refuses.
  const cgmath::Point2<float> p = pick.Screen(a);
  const cgmath::Point2<float> q = pick.Screen(b);
  return {std::min(p.x, q.x), std::min(p.y, q.y), std::abs(q.x - p.x), std::abs(q.y - p.y)};
}

// Keeps order and duplicates, so comparing with a one-element vector checks the number of hits as
// well as their type.
std::vector<model::EntityType> TypesOf(const std::vector<model::DrawingElement>& elements) {
  std::vector<model::EntityType> types;
  for (const model::DrawingElement& element : elements) types.push_back(element.GetType());
  return types;
}

TEST(RectanglePickTest, AWindowAroundEverythingSelectsTheGroupNotItsContents) {
  PickScene pick = BuildPickScene();
  const detail::QueryScene& scene = pick.Bound();
  // The margin of 0.1 on each side keeps the outer edges, which must lie wholly inside for a
  // window pick, clear of the rectangle's border.
  const auto selected =
      PickInRectangle(scene, pick.view, pick.root, RectBetween(pick, {-0.1, -0.1, 0}, {1.1, 1.1, 0}), false);
  ASSERT_TRUE(selected.has_value());
  // Four edges, the soft edge, the face and the group; the guide lies outside.
  ASSERT_EQ(selected->size(), 7u);
  // Results are expected in ascending id order whatever their types. Equal neighbours would also
  // pass this check; the size of seven guards against an extra entry.
  EXPECT_TRUE(std::ranges::is_sorted(*selected, {}, [](const auto& e) { return e.GetId().GetValue(); }));
  EXPECT_EQ(std::ranges::count(TypesOf(*selected), model::EntityType::kGroup), 1);
  EXPECT_EQ(std::ranges::count(TypesOf(*selected), model::EntityType::kFace), 1) << "only the root's face";
}

TEST(RectanglePickTest, AWindowSelectsOnlyWhatLiesWhollyInside) {
  PickScene pick = BuildPickScene();
  const detail::QueryScene& scene = pick.Bound();
  // Around the group's square below the root face: the root face's edges and the soft edge reach outside.
  const cgmath::Point2<float> centre = pick.Screen({0.5, 0.5, 0});
  // Seven pixels to either side of the projected centre: big enough to hold the whole group, small
  // enough to cut through the root face.
  const PickRect around_group{centre.x - 7, centre.y - 7, 14, 14};
  const auto window = PickInRectangle(scene, pick.view, pick.root, around_group, false);
  ASSERT_TRUE(window.has_value());
  EXPECT_EQ(TypesOf(*window), std::vector<model::EntityType>{model::EntityType::kGroup});
  // Same rectangle with only the last argument changed, so any difference between the two results
  // comes from the crossing rule.
  const auto crossing = PickInRectangle(scene, pick.view, pick.root, around_group, true);
  ASSERT_TRUE(crossing.has_value());
  // The root face, by a corner ray, and the group; the soft edge passes just outside.
  ASSERT_EQ(crossing->size(), 2u);
  EXPECT_EQ(std::ranges::count(TypesOf(*crossing), model::EntityType::kFace), 1);
  EXPECT_EQ(std::ranges::count(TypesOf(*crossing), model::EntityType::kGroup), 1);
}

TEST(RectanglePickTest, ACrossingInsideAFaceSelectsItThroughACornerRay) {
  PickScene pick = BuildPickScene();
  const detail::QueryScene& scene = pick.Bound();
  // Spans 0.05 to 0.15 in x and y, a patch in a corner of the face that touches no edge. Segment
  // tests alone would therefore find nothing here, and the face can only come from a ray.
  const PickRect inside = RectBetween(pick, {0.05, 0.05, 0}, {0.15, 0.15, 0});
  const auto crossing = PickInRectangle(scene, pick.view, pick.root, inside, true);
  ASSERT_TRUE(crossing.has_value());
  EXPECT_EQ(TypesOf(*crossing), std::vector<model::EntityType>{model::EntityType::kFace});
  const auto window = PickInRectangle(scene, pick.view, pick.root, inside, false);
  ASSERT_TRUE(window.has_value());
  // The face reaches beyond the rectangle, so a window takes nothing. That is a success with an
  // empty list, not an error.
  EXPECT_TRUE(window->empty());
}

TEST(RectanglePickTest, RectanglesMustBeFiniteWithoutNegativeSize) {
  PickScene pick = BuildPickScene();
  const detail::QueryScene& scene = pick.Bound();
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  // Each rectangle breaks one rule only: negative width, negative height, a NaN position, an
  // infinite width. NaN needs its own row because it compares false with everything, so a check
  // for negative values does not catch it.
  for (const PickRect& bad : {PickRect{10, 10, -1, 5}, PickRect{10, 10, 5, -1}, PickRect{kNan, 0, 1, 1},
                              PickRect{0, 0, std::numeric_limits<float>::infinity(), 1}}) {
    const auto refused = PickInRectangle(scene, pick.view, pick.root, bad, true);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), (ViewportError{3, "rectangle bounds are invalid"}));
  }
  // Zero width and height, as from a click without a drag, is accepted; only negative sizes are
  // refused.
  EXPECT_TRUE(PickInRectangle(scene, pick.view, pick.root, {10, 10, 0, 0}, true).has_value());
}

TEST(RectanglePickTest, CrossingSegmentsAreCutAtTheEyePlane) {
  // The eye stands 10 units before the origin with a 90 degree view, so on the plane y = 0 one
  // unit is 5 of the 100 pixels. The rectangle from 45 to 55 thus covers x and z from -1 to 1
  // there.
  const camera::Camera camera = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 90);
  const auto projection = Projection::Create(camera, {100, 100});
  // Both rectangles below hold a pointer to this projection, so it must exist first and outlive
  // them.
  ASSERT_TRUE(projection.has_value());
  const PickRect centre{45, 45, 10, 10};
  const detail::ScreenRectangle window{&*projection, false, centre};
  const detail::ScreenRectangle crossing{&*projection, true, centre};
  struct Row {
    const char* name;
    P3 a;
    P3 b;
    bool window;
    bool crossing;
  };
  // On y = 0, x = 3 falls at pixel 65, right of the rectangle. In the last row the part in front
  // of the eye runs along the line of sight to pixel (50, 50), so crossing accepts it, while
  // window fails on the part behind.
  const Row rows[] = {
      {"a short segment at the centre", {-0.1, 0, 0}, {0.1, 0, 0}, true, true},
      {"a segment through the centre", {-5, 0, 0}, {5, 0, 0}, false, true},
      {"a segment beside the rectangle", {3, 0, -5}, {3, 0, 5}, false, false},
      {"wholly behind the eye", {0, -20, 0}, {0, -15, 0}, false, false},
      {"from behind the eye to the centre", {0, -20, 0}, {0, 0, 0}, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(window.TestSegment(row.a, row.b), row.window);
    EXPECT_EQ(crossing.TestSegment(row.a, row.b), row.crossing);
  }
}

}  // namespace
}  // namespace viewport::test
