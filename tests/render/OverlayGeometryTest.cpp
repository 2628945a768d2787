// What the overlay pass computes on the processor: dash pieces, screen origins and placements, point crosses,
// infinite lines cut to the view, and which commands each pass draws.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "detail/OverlayGeometry.h"
#include "render/OverlayRenderer.h"

namespace {

using OvPoint = cgmath::Point3<double>;
using OvPoint2 = cgmath::Point2<float>;
using render::detail::OverlayDraw;
using render::detail::OverlayDrawKind;

constexpr double kOverlayTolerance = 1e-9;

// A failed ASSERT leaves only this helper, not the calling test. It must come before the loop,
// which indexes both lists by the length of the first.
void ExpectPointsNear(const std::vector<OvPoint>& actual, const std::vector<OvPoint>& expected,
                      double tolerance = kOverlayTolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
    EXPECT_NEAR(actual[i].z, expected[i].z, tolerance) << "point " << i;
  }
}

// Clip space (x, y, z / 2, z): the eye at the origin looking along +z, a right angle of view.
constexpr render::Matrix4 kOverlayPerspective{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 1, 0, 0, 0, 0};

// Ten units in front of the origin along +y, a right angle of view, looking at it.
drawing::FrameSnapshot OverlayFrame(bool perspective, int width, int height) {
  drawing::FrameSnapshot frame;
  // Looking along +y with z up, world x runs to the right on screen, world z runs up, and the
  // depth of a point is its y + 10. The expected values in the tests below build on this.
  frame.camera = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, perspective, 90.0);
  frame.size = {width, height};
  // Equal sizes make one logical pixel one framebuffer pixel.
  frame.framebuffer_size = frame.size;
  return frame;
}

// Replaces only the two plane distances after the constants are computed; the other fields, the
// view projection included, keep the values computed for the frame. Tests can thus pick planes
// freely, even one at or behind the eye.
render::ViewConstants OverlayView(const drawing::FrameSnapshot& frame, float near_plane, float far_plane) {
  render::ViewConstants view = render::ComputeViewConstants(std::nullopt, frame, true);
  view.near_plane = near_plane;
  view.far_plane = far_plane;
  return view;
}

// Under an identity view projection a 100 x 100 view shows 50 logical pixels per world unit.
std::vector<OvPoint> FlatDashes(const std::vector<OvPoint>& pairs, int32_t style) {
  // At 50 pixels per unit a dash of 6 pixels is 0.12 units, a gap of 3 is 0.06 and a dot of 1.5 is
  // 0.03.
  return render::detail::SplitWorldDashes(pairs, style, render::kIdentityMatrix, {100, 100});
}

TEST(OverlayWorldDashesTest, DashesOfEvenScreenLengthAlongFlatSegments) {
  struct Case {
    std::string name;
    int32_t style;
    std::vector<OvPoint> pairs;
    std::vector<OvPoint> expected;
  };
  // Points come in pairs, the start and end of each dash. The first segment is 50 pixels long:
  // five periods of 9 use 45, so the last dash gets 5 pixels, from 0.4 to 0.5. The function is
  // told no path kind, so a strip is recognised by a pair that starts where the previous one
  // ended; any other pair restarts the pattern. After a cut at a side plane the pattern starts at
  // the cut, here x = -1, and not at the segment's own start.
  const std::vector<Case> cases{
      {"dashed: 6 on, 3 off, the last cut at the end",
       1,
       {{-0.5, 0, 0}, {0.5, 0, 0}},
       {{-0.5, 0, 0},
        {-0.38, 0, 0},
        {-0.32, 0, 0},
        {-0.2, 0, 0},
        {-0.14, 0, 0},
        {-0.02, 0, 0},
        {0.04, 0, 0},
        {0.16, 0, 0},
        {0.22, 0, 0},
        {0.34, 0, 0},
        {0.4, 0, 0},
        {0.5, 0, 0}}},
      {"an unknown style dashes",
       7,
       {{-0.5, 0, 0}, {-0.3, 0, 0}},
       {{-0.5, 0, 0}, {-0.38, 0, 0}, {-0.32, 0, 0}, {-0.3, 0, 0}}},
      {"dotted: 1.5 on, 3 off",
       2,
       {{0, 0, 0}, {0.2, 0, 0}},
       {{0, 0, 0}, {0.03, 0, 0}, {0.09, 0, 0}, {0.12, 0, 0}, {0.18, 0, 0}, {0.2, 0, 0}}},
      // 1 pixel of the second dash lies before the corner, so 5 follow it.
      {"a strip carries the pattern across its corner",
       1,
       {{-0.5, 0, 0}, {-0.3, 0, 0}, {-0.3, 0, 0}, {-0.3, 0.2, 0}},
       {{-0.5, 0, 0},
        {-0.38, 0, 0},
        {-0.32, 0, 0},
        {-0.3, 0, 0},
        {-0.3, 0, 0},
        {-0.3, 0.1, 0},
        {-0.3, 0.16, 0},
        {-0.3, 0.2, 0}}},
      {"separate pairs each start with a whole dash",
       1,
       {{-0.5, 0, 0}, {-0.3, 0, 0}, {0, 0, 0}, {0.2, 0, 0}},
       {{-0.5, 0, 0}, {-0.38, 0, 0}, {-0.32, 0, 0}, {-0.3, 0, 0}, {0, 0, 0}, {0.12, 0, 0}, {0.18, 0, 0}, {0.2, 0, 0}}},
      {"a segment outside the view and one without screen length are dropped",
       1,
       {{2, 0, 0}, {3, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0.2, 0, 0}},
       {{0, 0, 0}, {0.12, 0, 0}, {0.18, 0, 0}, {0.2, 0, 0}}},
      {"a side plane cuts the segment before dashing",
       1,
       {{-2, 0, 0}, {-0.8, 0, 0}},
       {{-1, 0, 0}, {-0.88, 0, 0}, {-0.82, 0, 0}, {-0.8, 0, 0}}},
      {"a last unpaired point is left out",
       1,
       {{0, 0, 0}, {0.2, 0, 0}, {0.5, 0, 0}},
       {{0, 0, 0}, {0.12, 0, 0}, {0.18, 0, 0}, {0.2, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPointsNear(FlatDashes(c.pairs, c.style), c.expected);
  }
}

TEST(OverlayWorldDashesTest, SolidLinesComeBackUnclippedEvenBehindTheEye) {
  // The fifth point has no partner. Dashing would drop it, but style 0 hands back the input
  // exactly as it came, this point included.
  const std::vector<OvPoint> pairs{{0.5, 0, -1}, {0.5, 0, 3}, {5, 5, 5}};
  EXPECT_EQ(render::detail::SplitWorldDashes(pairs, 0, kOverlayPerspective, {120, 120}), pairs);
}

// The segment runs from behind the eye to depth 3 at x = 0.5; it enters the view at the side plane, at depth 0.5.
// Every dash but the last is 6 logical pixels long on screen and every gap 3, though depth changes along them.
TEST(OverlayWorldDashesTest, PerspectiveDashesStartWhereTheLineEntersTheViewAndKeepTheirScreenLength) {
  const std::vector<OvPoint> pairs{{0.5, 0, -1}, {0.5, 0, 3}};
  const auto dashes = render::detail::SplitWorldDashes(pairs, 1, kOverlayPerspective, {120, 120});
  // Four points are one full dash, its gap and the next dash, so the loop below checks at least
  // one of each and the access to the first element is valid.
  ASSERT_GE(dashes.size(), 4u);
  ExpectPointsNear({dashes[0]}, {{0.5, 0, 0.5}});
  // Distance from the middle of the 120 pixel view. At x = 0.5 it is 30 / depth: 60 at the side
  // plane and 10 at depth 3. It shrinks along the line, which is why the later point is subtracted
  // from the earlier. The first dash runs from 60 to 54, so it ends at depth 30 / 54, about 0.556.
  const auto screen_x = [](const OvPoint& p) { return 60.0 * p.x / p.z; };
  // The bound leaves out the last dash, which the end of the segment may cut short: the 50 pixels
  // hold five periods of 9 and a rest of 5.
  for (size_t i = 0; i + 2 < dashes.size(); i += 2) {
    EXPECT_NEAR(screen_x(dashes[i]) - screen_x(dashes[i + 1]), 6.0, 1e-9) << "dash " << i / 2;
    EXPECT_NEAR(screen_x(dashes[i + 1]) - screen_x(dashes[i + 2]), 3.0, 1e-9) << "gap after dash " << i / 2;
  }
  // Compared exactly: the last dash has to end on the given end point itself, not on one
  // recomputed from the projection.
  EXPECT_EQ(dashes.back(), pairs.back());
}

TEST(OverlayScreenDashesTest, PiecesInLogicalPixels) {
  struct Case {
    std::string name;
    int32_t kind;
    int32_t style;
    std::vector<OvPoint2> points;
    std::vector<OvPoint2> expected;
  };
  // Here the kind decides how the pattern runs: kind 0 restarts it for each pair even when the
  // points touch, while kind 1 carries it along. On the strip, 5 of the third dash's 6 pixels fit
  // before the corner at 25, so 1 follows it, then a gap of 4 and a dash from 5 that the end cuts
  // at 10. Gaps and dots differ from those of world lines, and a solid list loses its unpaired
  // last point, which a solid world list keeps.
  const std::vector<Case> cases{
      {"solid pairs as they are", 0, 0, {{0, 0}, {25, 0}, {3, 3}}, {{0, 0}, {25, 0}}},
      {"a solid strip as consecutive pairs", 1, 0, {{0, 0}, {25, 0}, {25, 10}}, {{0, 0}, {25, 0}, {25, 0}, {25, 10}}},
      {"dashed: 6 on, 4 off", 0, 1, {{0, 0}, {25, 0}}, {{0, 0}, {6, 0}, {10, 0}, {16, 0}, {20, 0}, {25, 0}}},
      {"dotted: 1 on, 3 off", 0, 2, {{0, 0}, {0, 9}}, {{0, 0}, {0, 1}, {0, 4}, {0, 5}, {0, 8}, {0, 9}}},
      {"a strip carries the pattern along",
       1,
       1,
       {{0, 0}, {25, 0}, {25, 10}},
       {{0, 0}, {6, 0}, {10, 0}, {16, 0}, {20, 0}, {25, 0}, {25, 0}, {25, 1}, {25, 5}, {25, 10}}},
      {"segment pairs restart the pattern",
       0,
       1,
       {{0, 0}, {25, 0}, {25, 0}, {25, 10}},
       {{0, 0}, {6, 0}, {10, 0}, {16, 0}, {20, 0}, {25, 0}, {25, 0}, {25, 6}}},
      {"a segment without length is skipped", 1, 1, {{0, 0}, {0, 0}, {8, 0}}, {{0, 0}, {6, 0}}},
      {"triangles are no screen lines", 2, 1, {{0, 0}, {8, 0}, {0, 8}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(render::detail::SplitScreenDashes(c.kind, c.points, c.style), c.expected);
  }
}

TEST(OverlayScreenOriginTest, AnchorProjectionOrViewportFraction) {
  drawing::FrameSnapshot frame = OverlayFrame(true, 200, 100);
  render::ViewConstants view;
  struct Case {
    std::string name;
    render::Matrix4 view_projection;
    drawing::ScreenPlacement placement;
    std::optional<OvPoint2> expected;
  };
  // Screen y grows downwards. The anchor (0.5, 0.5) lands at (0.5 + 1) / 2 * 200 = 150 and (1 -
  // 0.5) / 2 * 100 = 25. Under perspective (-1, 1, 2) is first divided by its depth 2, giving
  // (-0.5, 0.5) and so (50, 25). A depth of 1e-7 is positive but still yields no origin, as
  // dividing by it would blow up the position. Without an anchor the normalized position is a
  // fraction of the view: 0.25 * 200 = 50.
  const std::vector<Case> cases{
      {"anchor", render::kIdentityMatrix, {.anchor = OvPoint{0.5, 0.5, 0}}, OvPoint2{150, 25}},
      {"anchor under perspective", kOverlayPerspective, {.anchor = OvPoint{-1, 1, 2}}, OvPoint2{50, 25}},
      {"anchor behind the eye", kOverlayPerspective, {.anchor = OvPoint{0, 0, -1}}, std::nullopt},
      {"anchor too close to the eye plane", kOverlayPerspective, {.anchor = OvPoint{0, 0, 1e-7}}, std::nullopt},
      {"no anchor", kOverlayPerspective, {.normalized_position = {0.25f, 0.5f}}, OvPoint2{50, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.view_projection = c.view_projection;
    EXPECT_EQ(render::detail::ResolveScreenOrigin(frame, view, c.placement), c.expected);
  }
}

// The view is 200 x 100 logical pixels, its right angle of view vertical, the near plane at 1.
TEST(OverlayScreenPointTest, ScreenPointsLieJustBeyondTheNearPlane) {
  struct Case {
    std::string name;
    bool perspective;
    float near_plane;
    cgmath::Point2<double> position;
    OvPoint expected;
  };
  // A near plane at 1 puts the point at depth 1.01, so y = -10 + 1.01 = -8.99. With a right angle
  // of view the half height at that depth is also 1.01, and twice that across for the 2 to 1 view.
  // In the parallel view the half height is 10 at any depth, so only y follows the near plane. A
  // near plane at or behind the eye gives the depth 0.001, hence -9.999, which keeps the point in
  // front of the eye.
  const std::vector<Case> cases{
      {"centre", true, 1.0f, {100, 50}, {0, -8.99, 0}},
      {"top left", true, 1.0f, {0, 0}, {-2.02, -8.99, 1.01}},
      {"bottom right", true, 1.0f, {200, 100}, {2.02, -8.99, -1.01}},
      {"a near plane at the eye", true, 0.0f, {100, 50}, {0, -9.999, 0}},
      {"parallel: the view's half height is the eye distance", false, 1.0f, {0, 0}, {-20, -8.99, 10}},
      {"parallel with a near plane behind the eye", false, -3.0f, {100, 100}, {0, -9.999, -10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const drawing::FrameSnapshot frame = OverlayFrame(c.perspective, 200, 100);
    const render::ViewConstants view = OverlayView(frame, c.near_plane, 100.0f);
    ExpectPointsNear({render::detail::ScreenPointToWorld(c.position, frame, view)}, {c.expected}, 1e-12);
  }
}

// At depth 10 of a right angle of view 100 logical pixels high, one world unit spans 5 pixels: a cross of size 10
// has arms of 2 units, 10 pixels.
TEST(OverlayPointCrossTest, ArmsSpanTheSizeInLogicalPixels) {
  struct Case {
    std::string name;
    bool perspective;
    int height;
    OvPoint point;
    double half_arm;
  };
  // Half an arm is half the size times the world length of a pixel, 2 * depth / height: 5 * 2 * 10
  // / 100 = 1. A point at y = 10 has depth 20 and gets 2. One behind the eye is treated as if at
  // depth 0.001, giving 1e-4 instead of a negative length. A height of 0 counts as 1, giving 5 * 2
  // * 10 / 1 = 100 without a division by zero.
  const std::vector<Case> cases{
      {"perspective", true, 100, {0, 0, 0}, 1.0},
      {"parallel keeps the same relation", false, 100, {3, 0, 2}, 1.0},
      {"twice as deep, twice as long", true, 100, {0, 10, 0}, 2.0},
      {"behind the eye at the smallest depth", true, 100, {0, -20, 0}, 1e-4},
      {"an empty view counts as one pixel high", true, 0, {0, 0, 0}, 100.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const drawing::FrameSnapshot frame = OverlayFrame(c.perspective, 100, c.height);
    const std::vector<OvPoint> points{c.point};
    const OvPoint& p = c.point;
    const double h = c.half_arm;
    // The arms follow the camera's right and up directions, which are world x and z for this
    // camera, and the horizontal arm comes first.
    ExpectPointsNear(render::detail::PointCrossSegments(points, 10.0f, frame),
                     {{p.x - h, p.y, p.z}, {p.x + h, p.y, p.z}, {p.x, p.y, p.z - h}, {p.x, p.y, p.z + h}}, 1e-12);
  }
}

// In a 100 x 100 view the side planes lie 16 pixels outside, at 66 / 50 of the view's half width. A line parallel to
// the view direction one unit to the left enters the view at depth 50 / 66 and runs until it is a quarter pixel from
// its vanishing point, at depth 200.
TEST(OverlayInfiniteLinesTest, VisiblePiecesCutAtTheNearAndFarPlanes) {
  struct Case {
    std::string name;
    bool perspective;
    float near_plane;
    float far_plane;
    drawing::OverlayLine line;
    std::vector<OvPoint> expected;
  };
  // The y at which the line x = -1 enters the view: 1 / depth = 66 / 50 gives depth 50 / 66, and
  // the eye at y = -10 shifts it to about -9.24. The far end at depth 200 becomes y = 190 in the
  // same way.
  const double entry = 50.0 / 66.0 - 10.0;
  // Planes at 5 and 20 cut the line at y = -5 and y = 10. The parts nearer than the near plane and
  // beyond the far plane are kept as pieces of their own, so each cut point appears twice. The
  // direction's sign sets the order of the pieces, but its length has no effect, as -3 shows. With
  // planes at 0.5 and 500 both cuts fall outside the visible part, which leaves one piece. Across
  // the view at depth 10 the ends lie at 10 * 66 / 50 = 13.2.
  const std::vector<Case> cases{
      {"receding, cut at both planes",
       true,
       5.0f,
       20.0f,
       {{-1, 0, 0}, {0, 1, 0}},
       {{-1, entry, 0}, {-1, -5, 0}, {-1, -5, 0}, {-1, 10, 0}, {-1, 10, 0}, {-1, 190, 0}}},
      {"receding the other way round",
       true,
       5.0f,
       20.0f,
       {{-1, 0, 0}, {0, -3, 0}},
       {{-1, 190, 0}, {-1, 10, 0}, {-1, 10, 0}, {-1, -5, 0}, {-1, -5, 0}, {-1, entry, 0}}},
      {"receding within the planes", true, 0.5f, 500.0f, {{-1, 0, 0}, {0, 1, 0}}, {{-1, entry, 0}, {-1, 190, 0}}},
      {"parallel to the image plane, 16 pixels beyond both borders",
       true,
       5.0f,
       20.0f,
       {{0, 0, 0}, {1, 0, 0}},
       {{-13.2, 0, 0}, {13.2, 0, 0}}},
      {"behind the eye", true, 5.0f, 20.0f, {{0, -20, 0}, {1, 0, 0}}, {}},
      {"seen end-on in a parallel view", false, 5.0f, 20.0f, {{0, 0, 0}, {0, 1, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const drawing::FrameSnapshot frame = OverlayFrame(c.perspective, 100, 100);
    const render::ViewConstants view = OverlayView(frame, c.near_plane, c.far_plane);
    const std::vector<drawing::OverlayLine> lines{c.line};
    ExpectPointsNear(render::detail::ClipAndSplitInfiniteLines(lines, frame, view), c.expected, 1e-6);
  }
}

// One command of each kind; labels and images are never drawn.
TEST(OverlayPassTest, EachPassDrawsItsCommands) {
  const auto world_triangles = [](int32_t fill_style) {
    return drawing::OverlayWorldPath{.kind = drawing::kPathTriangles, .style = {.fill_style = fill_style}};
  };
  // The position in this list is the position of the character in the expected strings below, so a
  // command added here needs a character in each of them.
  const std::vector<drawing::OverlayCommand> commands{
      world_triangles(1),
      world_triangles(0),
      world_triangles(2),
      drawing::OverlayWorldPath{.kind = drawing::kPathStrip, .style = {.fill_style = 1}},
      drawing::OverlayScreenPath{.kind = drawing::kPathTriangles},
      drawing::OverlayPoints{},
      drawing::OverlayLabel{},
      drawing::OverlayImage{},
      drawing::OverlayInfiniteLines{},
  };
  struct Case {
    uint32_t pass;
    bool all_fills;
    std::string expected;  // one character per command
  };
  // World triangles are drawn in exactly one of the fill and world passes. Normally only fill
  // style 1 goes to the fill pass and styles 0 and 2 to the world pass; with all fills on, the
  // three go to the fill pass and leave the world pass. The strip stays in the world pass although
  // its fill style is 1, since that setting matters only for triangles. Screen paths don't depend
  // on the switch, and pass 3 draws nothing.
  for (const Case& c :
       {Case{render::kOverlayFillPass, false, "x........"}, Case{render::kOverlayFillPass, true, "xxx......"},
        Case{render::kOverlayWorldPass, false, ".xxx.x..x"}, Case{render::kOverlayWorldPass, true, "...x.x..x"},
        Case{render::kOverlayScreenPass, false, "....x...."}, Case{render::kOverlayScreenPass, true, "....x...."},
        Case{3, true, "........."}}) {
    std::string drawn;
    for (const drawing::OverlayCommand& command : commands) {
      drawn += render::detail::OverlayPassDraws(command, c.pass, c.all_fills) ? 'x' : '.';
    }
    EXPECT_EQ(drawn, c.expected) << "pass " << c.pass << " all fills " << c.all_fills;
  }
}

TEST(OverlayPassTest, WorldPathPointsByKind) {
  const std::vector<OvPoint> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  struct Case {
    int32_t kind;
    std::vector<OvPoint> expected;
  };
  // Kind 0 returns the points as they are. Kind 1 repeats the inner points, so 4 points become 3
  // segments, or 6 points. Kind 2 keeps whole triples only and leaves out the fourth point. Other
  // kinds, negative ones included, give nothing.
  for (const Case& c : {Case{0, points}, Case{1, {points[0], points[1], points[1], points[2], points[2], points[3]}},
                        Case{2, {points[0], points[1], points[2]}}, Case{3, {}}, Case{-1, {}}}) {
    EXPECT_EQ(render::detail::WorldPathPoints(c.kind, points), c.expected) << "kind " << c.kind;
  }
  // A strip of one point has no segment and must give an empty list, not half a pair.
  EXPECT_TRUE(render::detail::WorldPathPoints(1, std::span(points).first(1)).empty());
}

// Plans draws for a fixed 100 x 100 perspective view with planes at 1 and 100. Points with y = 0
// lie at depth 10, well between them, so neither plane cuts what the tests place there.
class OverlayPlanTest : public ::testing::Test {
 protected:
  // Takes the list by value so that a test can pass commands of different types in one braced
  // list.
  std::vector<OverlayDraw> Plan(std::vector<drawing::OverlayCommand> commands, uint32_t pass,
                                bool all_fills = false) const {
    return render::detail::PlanOverlayDraws(frame_, view_, commands, pass, all_fills);
  }

  // The fourth point belongs to no whole triangle. The plan has to drop it, so the tests expect
  // three points.
  static drawing::OverlayWorldPath Triangle(int32_t fill_style, bool on_top) {
    return {.kind = drawing::kPathTriangles,
            .points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 5, 5}},
            .style = {.color = kColor, .fill_style = fill_style, .on_top = on_top}};
  }

  static drawing::OverlayScreenPath ScreenTriangle(int32_t fill_style) {
    return {.kind = drawing::kPathTriangles,
            .points = {{0, 0}, {50, 0}, {0, 50}},
            .color = kColor,
            .fill_style = fill_style};
  }

  static constexpr drawing::OverlayColor kColor{0.25f, 0.5f, 0.75f, 1.0f};
  drawing::FrameSnapshot frame_ = OverlayFrame(true, 100, 100);
  // Built from frame_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  render::ViewConstants view_ = OverlayView(frame_, 1.0f, 100.0f);
};

TEST_F(OverlayPlanTest, WorldFillsAreSolidOrStippledAndDepthTestedUnlessOnTop) {
  const std::vector<OvPoint> triangle{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  struct Case {
    std::string name;
    int32_t fill_style;
    bool on_top;
    uint32_t pass;
    OverlayDrawKind kind;
  };
  // In the world any fill style but 0 is stippled, so style 2 is a stipple that is nevertheless
  // drawn in the world pass. Being on top changes only the depth test, not the kind of fill or the
  // pass.
  for (const Case& c : {Case{"solid", 0, false, render::kOverlayWorldPass, OverlayDrawKind::kSolidFill},
                        Case{"solid on top", 0, true, render::kOverlayWorldPass, OverlayDrawKind::kSolidFill},
                        Case{"stippled", 1, false, render::kOverlayFillPass, OverlayDrawKind::kStippleFill},
                        Case{"stippled on top", 1, true, render::kOverlayFillPass, OverlayDrawKind::kStippleFill},
                        Case{"fill style 2", 2, false, render::kOverlayWorldPass, OverlayDrawKind::kStippleFill}}) {
    SCOPED_TRACE(c.name);
    // The whole draw is compared, so the fields not named here, such as the line width, have to
    // keep their defaults in a planned fill.
    const OverlayDraw expected{.kind = c.kind, .points = triangle, .color = kColor, .depth_tested = !c.on_top};
    EXPECT_EQ(Plan({Triangle(c.fill_style, c.on_top)}, c.pass), std::vector{expected});
  }
}

TEST_F(OverlayPlanTest, ScreenFillsAreSolidUnlessFillStyleOneAndNeverDepthTested) {
  struct Case {
    int32_t fill_style;
    OverlayDrawKind kind;
  };
  // Unlike in the world, only fill style 1 is stippled on screen; style 2 is solid.
  for (const Case& c : {Case{0, OverlayDrawKind::kSolidFill}, Case{1, OverlayDrawKind::kStippleFill},
                        Case{2, OverlayDrawKind::kSolidFill}}) {
    SCOPED_TRACE(c.fill_style);
    const auto draws = Plan({ScreenTriangle(c.fill_style)}, render::kOverlayScreenPass);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].kind, c.kind);
    EXPECT_FALSE(draws[0].depth_tested);
    // The path sets no placement, so its points count from the view's top left corner. They are
    // turned into world points just beyond the near plane.
    ExpectPointsNear(draws[0].points, {render::detail::ScreenPointToWorld({0, 0}, frame_, view_),
                                       render::detail::ScreenPointToWorld({50, 0}, frame_, view_),
                                       render::detail::ScreenPointToWorld({0, 50}, frame_, view_)});
  }
}

// The anchor sits in the middle of the view, so the dashes are measured from there.
TEST_F(OverlayPlanTest, ScreenLinesAreDashedFromTheirOriginAndSkippedWhenItIsBehindTheEye) {
  // The anchor projects to (50, 50), so the line covers x from 50 to 58. The first dash takes 6
  // pixels, up to 56, and the remaining 2 fall into the gap, which leaves a single dash.
  drawing::OverlayScreenPath line{.kind = drawing::kPathSegments,
                                  .points = {{0, 0}, {8, 0}},
                                  .color = kColor,
                                  .line_width = 2.0f,
                                  .line_style = 1,
                                  .placement = {.anchor = OvPoint{0, 0, 0}}};
  const auto draws = Plan({line}, render::kOverlayScreenPass);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].kind, OverlayDrawKind::kLines);
  EXPECT_EQ(draws[0].line_width, 2.0f);
  EXPECT_FALSE(draws[0].depth_tested);
  EXPECT_FALSE(draws[0].depth_clamp);
  ExpectPointsNear(draws[0].points, {render::detail::ScreenPointToWorld({50, 50}, frame_, view_),
                                     render::detail::ScreenPointToWorld({56, 50}, frame_, view_)});

  // At y = -20 the anchor has depth -10. It has no screen origin then, so the command is left out
  // instead of being drawn at some fallback position.
  line.placement.anchor = OvPoint{0, -20, 0};
  EXPECT_TRUE(Plan({line}, render::kOverlayScreenPass).empty());
}

TEST_F(OverlayPlanTest, LinesCrossesAndGuides) {
  const drawing::OverlayWorldPath strip{.kind = drawing::kPathStrip,
                                        .points = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}},
                                        .style = {.color = kColor, .line_width = 3.0f, .on_top = true}};
  const drawing::OverlayPoints crosses{.points = {{0, 0, 0}}, .size = 10.0f, .color = kColor};
  const drawing::OverlayInfiniteLines guides{
      .lines = {{{0, 0, 0}, {1, 0, 0}}}, .color = kColor, .line_width = 2.0f, .line_style = 0};
  // One call with three kinds of command also fixes the order: draws come back in the order of
  // their commands.
  const auto draws = Plan({strip, crosses, guides}, render::kOverlayWorldPass);
  // Crosses carry no line width of their own and get 1. Only the guides ask for depth clamping:
  // their pieces may lie in front of the near plane or beyond the far plane and would otherwise be
  // clipped there. The point lists come from the functions tested above, so this test is about how
  // the plan passes on their results and the styles.
  const std::vector<OverlayDraw> expected{
      {.kind = OverlayDrawKind::kLines,
       .points = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 1}},
       .color = kColor,
       .line_width = 3.0f,
       .depth_tested = false},
      {.kind = OverlayDrawKind::kLines,
       .points = render::detail::PointCrossSegments(crosses.points, 10.0f, frame_),
       .color = kColor,
       .line_width = 1.0f,
       .depth_tested = true},
      {.kind = OverlayDrawKind::kLines,
       .points = render::detail::ClipAndSplitInfiniteLines(guides.lines, frame_, view_),
       .color = kColor,
       .line_width = 2.0f,
       .depth_tested = true,
       .depth_clamp = true},
  };
  EXPECT_EQ(draws, expected);
}

// 300 guides are cut in two draws, 256 and 44; guides the view does not show leave no draw.
TEST_F(OverlayPlanTest, GuidesAreDrawnInChunks) {
  drawing::OverlayInfiniteLines guides{.color = kColor, .line_width = 1.0f};
  // The heights reach 2.99 at depth 10, where the view extends to 10 above its middle, so all
  // guides are visible. Each runs at a constant depth between the planes and therefore gives one
  // piece, or 2 points.
  for (int i = 0; i < 300; ++i) guides.lines.push_back({{0, 0, i * 0.01}, {1, 0, 0}});
  const auto draws = Plan({guides}, render::kOverlayWorldPass);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].points.size(), 2u * 256);
  EXPECT_EQ(draws[1].points.size(), 2u * 44);
  // The second draw starts with guide 256, at height 256 * 0.01. The direction has no z part, so
  // clipping leaves the height alone, and multiplying by a power of two adds no rounding, so the
  // exact comparison with 2.56 holds.
  EXPECT_EQ(draws[1].points.front().z, 2.56);

  // At y = -20 the guide lies behind the eye. Its chunk has no points left, and the plan then
  // holds no draw at all rather than an empty one.
  const drawing::OverlayInfiniteLines hidden{.lines = {{{0, -20, 0}, {1, 0, 0}}}, .color = kColor};
  EXPECT_TRUE(Plan({hidden}, render::kOverlayWorldPass).empty());
}

}  // namespace
