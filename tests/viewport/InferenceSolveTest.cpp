/*
 * Drives whole picks through the viewport: a pointer pixel goes in, and the tests read back the
 * solved position, inference kinds, label and snap strength. PickAt aims the camera, turns a model
 * point into a pixel and solves from there; ExpectSolved and ExpectNotValid compare the outcome.
 * Locks, plugin targets, face style and acquired directions are kept outside the input point, so
 * they carry over from one pick to the next and the order of picks within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "InferenceFixture.h"
#include "detail/InferenceState.h"
#include "detail/InputPointData.h"
#include "viewport/InputPoint.h"

namespace {

using camera::Camera;
using viewport::InferenceType;
using viewport::InputPoint;
using viewport::test::P3;
using viewport::test::V3;

// Looking straight down on `center` from a height of 10: about 24 pixels per model unit in the 200 pixel view.
camera::Camera CenteredOn(const P3& center) {
  // At 45 degrees the view spans 2 * 10 * tan(22.5 degrees) = 8.28 units on the ground, and 200 /
  // 8.28 is 24.1 pixels per unit. An offset of 0.05 in the tables below is therefore about 1.2
  // pixels.
  return camera::Camera::MakeCamera({center.x, center.y, 10}, center, {0, 1, 0}, true, 45);
}

struct Expected {
  std::vector<int32_t> kinds;
  std::string label;
  // Lower is stronger. In these tests 0 goes with a point pinned to one place, 1 with a point held
  // on a line, and 2 with a point that is free on a face or plane.
  int32_t strength;
  P3 position;
  // The default suits positions fixed by the geometry itself. Rows where the pointer's place
  // enters the result pass a wider one, such as 1e-3 along an edge.
  double tolerance = 1e-9;
};

void ExpectSolved(const InputPoint& point, const Expected& expected) {
  // A failed ASSERT leaves this helper but not the calling test, so an invalid point skips the
  // comparisons below and the caller goes on.
  ASSERT_TRUE(point.IsValid());
  EXPECT_EQ(point.InferenceTypes(), expected.kinds);
  EXPECT_EQ(point.Label(), expected.label);
  EXPECT_EQ(point.SnapStrength(), expected.strength);
  EXPECT_NEAR(point.Position().x, expected.position.x, expected.tolerance);
  EXPECT_NEAR(point.Position().y, expected.position.y, expected.tolerance);
  EXPECT_NEAR(point.Position().z, expected.position.z, expected.tolerance);
}

// An empty point reports strength 3, one past the 0 to 2 seen on solved points, and it must not
// hold on to a kept face either.
void ExpectNotValid(const InputPoint& point) {
  EXPECT_FALSE(point.IsValid());
  EXPECT_TRUE(point.Inferences().empty());
  EXPECT_EQ(point.SnapStrength(), 3);
  EXPECT_TRUE(point.Label().empty());
  EXPECT_FALSE(point.Data().keptFace.has_value());
}

constexpr auto kOrigin = static_cast<int32_t>(InferenceType::Origin);
constexpr auto kEndpoint = static_cast<int32_t>(InferenceType::Endpoint);
constexpr auto kIntersection = static_cast<int32_t>(InferenceType::Intersection);
constexpr auto kMidpoint = static_cast<int32_t>(InferenceType::Midpoint);
constexpr auto kOnEdge = static_cast<int32_t>(InferenceType::OnEdge);
constexpr auto kOnFace = static_cast<int32_t>(InferenceType::OnFace);
constexpr auto kRed = static_cast<int32_t>(InferenceType::OnRedAxis);
constexpr auto kGreen = static_cast<int32_t>(InferenceType::OnGreenAxis);
constexpr auto kFromPoint = static_cast<int32_t>(InferenceType::FromPoint);
constexpr auto kPerpendicularToEdge = static_cast<int32_t>(InferenceType::PerpendicularToEdge);
constexpr auto kFree = static_cast<int32_t>(InferenceType::Free);
constexpr auto kSnap = static_cast<int32_t>(InferenceType::Snap);

// A face over the square (0, 0) to (2, 2) with its edges, and two loose edges crossing at (4, 0).
class SolveTest : public testing::Test {
 protected:
  SolveTest() {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    viewport::test::AddSquareFace(builder, root, {0, 0, 0}, 2);
    viewport::test::AddLooseEdge(builder, root, {3, -1, 0}, {5, 1, 0});
    viewport::test::AddLooseEdge(builder, root, {3, 1, 0}, {5, -1, 0});
    scene_ = viewport::test::MakeInferenceScene(viewport::test::BuildModel(builder));
  }

  viewport::View& View() { return *scene_->view; }
  // Tests write lock fields straight into this state. They stay in force for later picks until
  // they are overwritten or ResetInferenceLock is called.
  viewport::detail::InferenceState& State() { return View().GetInferenceState(); }

  // Picks with the pointer where `at` appears, looking down on `center`.
  InputPoint PickAt(const P3& at, const P3& center = {1.5, 1, 0}, const InputPoint& reference = InputPoint{}) {
    // The camera has to be set before Screen is called, because the pixel at which `at` appears
    // depends on it.
    View().GetCamera() = CenteredOn(center);
    // A fresh point for each pick, so no earlier result can leak into the one returned. The
    // default `reference` is an empty point and stands for no reference.
    InputPoint point;
    const auto picked = point.PickFrom(View(), *scene_->root, scene_->Screen(at), reference);
    EXPECT_TRUE(picked.has_value()) << (picked ? "" : picked.error().message);
    return point;
  }

  std::optional<viewport::test::InferenceScene> scene_;
};

TEST_F(SolveTest, SnapsToTheBestFeatureNearThePointer) {
  struct Case {
    const char* name;
    P3 pointer;
    Expected expected;
  };
  // Pointers lie a pixel or two off their feature, close enough to several candidates at once, so
  // the rows pin down the precedence. At (2.05, 2.05) the corner is about 1.7 pixels away and both
  // edges through it about 1.2, yet the endpoint wins.
  const Case cases[] = {
      {"a corner: its endpoint before the edges through it", {2.05, 2.05, 0}, {{kEndpoint}, "Endpoint", 0, {2, 2, 0}}},
      {"the origin, offered first, before the corner there", {0.03, -0.03, 0}, {{kOrigin}, "Origin", 0, {0, 0, 0}}},
      {"a midpoint", {1, -0.05, 0}, {{kMidpoint}, "Midpoint", 0, {1, 0, 0}}},
      {"a point on an edge", {0.5, -0.05, 0}, {{kOnEdge}, "On Edge", 1, {0.5, 0, 0}, 1e-3}},
      {"an edge before the face it bounds", {0.5, 0.05, 0}, {{kOnEdge}, "On Edge", 1, {0.5, 0, 0}, 1e-3}},
      {"a point on the face", {1, 1.2, 0}, {{kOnFace}, "On Face", 2, {1, 1.2, 0}, 1e-6}},
      {"two crossing edges", {4.05, 0.03, 0}, {{kIntersection}, "Intersection", 0, {4, 0, 0}}},
      {"empty space: the ground", {-2, 3, 0}, {{kFree}, "", 2, {-2, 3, 0}, 1e-6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSolved(PickAt(c.pointer), c.expected);
  }
}

TEST_F(SolveTest, TheFaceUnderThePointIsKeptUnlessFacesAreNotPickable) {
  // The pointer is at y = 0.05, inside the face but 1.2 pixels from its edge. The edge decides the
  // position, and the face is remembered beside it.
  const InputPoint on_edge = PickAt({0.5, 0.05, 0});
  ASSERT_TRUE(on_edge.Data().keptFace.has_value()) << "the face under the pointer, though the edge won";
  EXPECT_EQ(on_edge.Face(), scene_->model.GetRootEntities().GetFaces().front());

  // The face lies in the ground plane, so without pickable faces the position stays the same and
  // only the kind changes, from On Face to Free.
  View().SetFaceStyle(viewport::kFaceStyleWireframe);
  const InputPoint wireframe = PickAt({1, 1.2, 0});
  ExpectSolved(wireframe, {{kFree}, "", 2, {1, 1.2, 0}, 1e-6});
  EXPECT_FALSE(wireframe.Data().keptFace.has_value());
}

TEST_F(SolveTest, FromAReferenceTheAxesAndTheirCombinationsWithSnaps) {
  struct Case {
    const char* name;
    P3 reference;
    P3 pointer;
    Expected expected;
  };
  // A snap on an edge or face is combined with an axis through the reference. The edge y = 0
  // crosses the green axis x = 0.5 in one place, which gives strength 0; the edge x = 0 runs along
  // its axis, so the point can still slide and the strength is 1. In the endpoint row the axis x =
  // 2.3 is under 7 pixels from the pointer, but the corner does not lie on it and is reported
  // without it.
  const Case cases[] = {
      {"near the red axis in empty space", {-2, 3, 0}, {-1, 3.1, 0}, {{kRed}, "On Red Axis", 1, {-1, 3, 0}, 1e-4}},
      {"an edge crossing the green axis: the crossing",
       {0.5, -1, 0},
       {0.55, -0.05, 0},
       {{kOnEdge, kGreen}, "On Edge \u00B7 On Green Axis", 0, {0.5, 0, 0}, 1e-9}},
      {"an edge along the green axis: held on the line",
       {0, -1, 0},
       {0.05, 0.5, 0},
       {{kOnEdge, kGreen}, "On Edge \u00B7 On Green Axis", 1, {0, 0.5, 0}, 1e-3}},
      {"an endpoint off the axis wins alone", {2.3, -1, 0}, {2.02, 0.02, 0}, {{kEndpoint}, "Endpoint", 0, {2, 0, 0}}},
      {"a face yields to the axis",
       {1.5, -1, 0},
       {1.55, 1, 0},
       {{kOnFace, kGreen}, "On Face \u00B7 On Green Axis", 1, {1.5, 1, 0}, 1e-4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSolved(PickAt(c.pointer, c.reference, InputPoint::InputPointAt(c.reference)), c.expected);
  }
  // The pointer is 0.5 units, or 12 pixels, from the red axis and 24 pixels from the green one.
  EXPECT_EQ(PickAt({-1, 3.5, 0}, {-2, 3, 0}, InputPoint::InputPointAt({-2, 3, 0})).InferenceTypes(),
            std::vector<int32_t>{kFree})
      << "farther than 8 pixels from every axis";
}

TEST_F(SolveTest, TheInputPointsLockHoldsLaterPicksOnItsAxis) {
  const InputPoint reference = InputPoint::InputPointAt({-2, 3, 0});
  // This pick lies 2.4 pixels from the red axis and so reports it; the lock is then taken from
  // that result.
  const InputPoint on_axis = PickAt({-1, 3.1, 0}, {-2, 3, 0}, reference);
  View().SetLockFromInputPoint(on_axis);
  ASSERT_EQ(View().GetInferenceLock(), viewport::detail::kLockRedAxis);
  // The pointer is now 2 units, about 48 pixels, off the axis. Without the lock that would be out
  // of reach; with it the point drops to y = 3 and keeps the pointer's x.
  ExpectSolved(PickAt({0, 5, 0}, {-2, 3, 0}, reference), {{kRed}, "On Red Axis", 1, {0, 3, 0}, 1e-4});
  SCOPED_TRACE("the lock's point is the anchor, with or without a reference");
  ExpectSolved(PickAt({0, 5, 0}, {-2, 3, 0}), {{kRed}, "On Red Axis", 1, {0, 3, 0}, 1e-4});
}

TEST_F(SolveTest, ALockedAxisTakesPointSnapsAtTheirFoot) {
  struct Case {
    const char* name;
    P3 lock_point;
    Expected expected;
  };
  // The corner (2, 2, 0) under the pointer is off the locked axis, so its foot on that axis
  // becomes the point: (2, -1, 0) for the line y = -1. For the line y = 0 the foot is itself a
  // corner, and that endpoint is listed first.
  const Case cases[] = {
      {"a foot in empty space", {-2, -1, 0}, {{kFromPoint, kRed}, "From Endpoint \u00B7 On Red Axis", 0, {2, -1, 0}}},
      {"a foot on another corner",
       {-2, 0, 0},
       {{kEndpoint, kFromPoint, kRed}, "From Endpoint \u00B7 On Red Axis", 0, {2, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State().lockKind = viewport::detail::kLockRedAxis;
    State().lockPoint = c.lock_point;
    const InputPoint point = PickAt({2.03, 2.03, 0});
    ExpectSolved(point, c.expected);
    // The locked axis is the last inference and the From Point record stands just before it,
    // whether or not an endpoint leads the list. Hence the index size - 2.
    const auto& from =
        point.Inferences()[point.Inferences().size() - 2].PayloadAs<viewport::detail::InferredFromPoint>();
    EXPECT_EQ(from.sourcePosition, (P3{2, 2, 0}));
    // This is the axis from the source to its foot, not the locked one: from (2, 2, 0) to the foot
    // only y changes.
    EXPECT_EQ(from.axis, InferenceType::OnGreenAxis);
  }
}

TEST_F(SolveTest, PerpendicularAndFaceLocksAndTheConstraintPlane) {
  State().lockKind = viewport::detail::kLockPerpendicular;
  State().lockPoint = P3{-2, 3, 0};
  // The direction need not have unit length. From (-2, 3, 0) the pointer is (2, 0, 0) away; its
  // dot product with (1, -1, 0) is 2, divided by the squared length 2 gives 1, so the foot is (-1,
  // 2, 0).
  State().lockDirection = V3{1, -1, 0};
  ExpectSolved(PickAt({0, 3, 0}, {-2, 3, 0}), {{kPerpendicularToEdge}, "Perpendicular to Edge", 1, {-1, 2, 0}, 1e-4});

  // A lifted face plane refuses the corner under the pointer; the free point lies on the plane.
  View().ResetInferenceLock();
  State().lockKind = viewport::detail::kLockFace;
  State().lockPoint = P3{0, 0, 1};
  State().lockNormal = V3{0, 0, 1};
  // The corner lies at z = 0, one unit below the locked plane z = 1, so it is no candidate
  // although it is nearest on screen.
  const InputPoint on_face_plane = PickAt({2.03, 2.03, 0});
  ASSERT_TRUE(on_face_plane.IsValid());
  EXPECT_EQ(on_face_plane.InferenceTypes(), std::vector<int32_t>{kFree});
  EXPECT_NEAR(on_face_plane.Position().z, 1, 1e-9);

  // Without its normal a face lock holds nothing.
  State().lockNormal.reset();
  ExpectSolved(PickAt({2.03, 2.03, 0}), {{kEndpoint}, "Endpoint", 0, {2, 2, 0}});

  View().ResetInferenceLock();
  View().GetCamera() = CenteredOn({1.5, 1, 0});
  InputPoint on_plane;
  // A plane passed with the call constrains the pick like the face lock above, with no lock set in
  // the state.
  ASSERT_TRUE(on_plane
                  .PickOnPlane(View(), *scene_->root, scene_->Screen({2.03, 2.03, 0}), InputPoint{},
                               cgmath::Plane3<double>{{0, 0, 1}, {0, 0, 1}})
                  .has_value());
  ASSERT_TRUE(on_plane.IsValid());
  EXPECT_EQ(on_plane.InferenceTypes(), std::vector<int32_t>{kFree});
  EXPECT_NEAR(on_plane.Position().z, 1, 1e-9);
}

// A lock that cannot be solved empties the result; the solver does not fall back to an ordinary
// pick. The pointer at (1, 1, 0), for instance, is over the face and would otherwise find it.
TEST_F(SolveTest, UnusableLocksGiveNoPoint) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  State().lockKind = viewport::detail::kLockPerpendicular;
  State().lockPoint = P3{-2, 3, 0};
  // The vector is not zero, but at length 1e-8 it is too short to give a direction.
  State().lockDirection = V3{1e-8, 0, 0};
  ExpectNotValid(PickAt({0, 3, 0}, {-2, 3, 0}));

  View().ResetInferenceLock();
  State().lockKind = viewport::detail::kLockRedAxis;
  State().lockPoint = P3{nan, 0, 0};
  ExpectNotValid(PickAt({1, 1, 0}));

  // Seen end-on from above, the blue axis through the anchor offers no direction.
  View().ResetInferenceLock();
  State().lockKind = viewport::detail::kLockBlueAxis;
  ExpectNotValid(PickAt({-2, 3, 0}, {-2, 3, 0}, InputPoint::InputPointAt({-2, 3, 0})));
}

TEST_F(SolveTest, APointerAboveTheHorizonFindsNoGround) {
  // The camera looks level along +y from z = 1, which puts the horizon at the middle row, 100.
  // Pixel rows grow downwards: row 20 looks up and misses the ground, row 180 looks down and meets
  // it about 3 units ahead.
  View().GetCamera() = camera::Camera::MakeCamera({1, -10, 1}, {1, 0, 1}, {0, 0, 1}, true, 45);
  InputPoint point;
  ASSERT_TRUE(point.Pick(View(), *scene_->root, {100, 20}).has_value());
  ExpectNotValid(point);
  ASSERT_TRUE(point.Pick(View(), *scene_->root, {100, 180}).has_value());
  EXPECT_TRUE(point.IsValid()) << "below the horizon the ray meets the ground";
}

// A placement's reference may lie far above the ground, here above a low camera that looks down: the reference's
// own plane is then out of the pointer's reach, while the ground, or the plane facing the camera where the ground is
// missed, always gives the point under the pointer. The inferences still come from the reference.
TEST_F(SolveTest, OverTheGroundAFreePointIsFoundWhereverTheReferenceLies) {
  // `low` stands at z = 3.9, just under the lowest of the positive reference heights. `front`
  // looks level along +y, so the plane through its target that faces it is y = 0.
  const camera::Camera low = camera::Camera::MakeCamera({10, -10, 3.9}, {0, 0, 0}, {0, 0, 1}, true, 45);
  const camera::Camera front = camera::Camera::MakeCamera({1, -20, 1}, {1, 0, 1}, {0, 0, 1}, false, 45);
  const auto pick = [this](const camera::Camera& camera, cgmath::Point2<float> pointer, const P3& reference,
                           bool over_ground) {
    View().GetCamera() = camera;
    InputPoint point;
    const InputPoint from = InputPoint::InputPointAt(reference);
    const auto picked = over_ground ? point.PickOverGround(View(), *scene_->root, pointer, from)
                                    : point.PickFrom(View(), *scene_->root, pointer, from);
    EXPECT_TRUE(picked.has_value()) << (picked ? "" : picked.error().message);
    return point;
  };
  const auto ray_at = [this](cgmath::Point2<float> pointer) { return *View().PickRay(pointer); };
  for (const double height : {4.0, 10.0, 150.0, -150.0}) {
    SCOPED_TRACE(height);
    const P3 reference{-6, 6, height};
    View().GetCamera() = low;
    const cgmath::Point2<float> on_ground = scene_->Screen({-3, 1, 0});
    // Above 3.9 the reference's level plane is over the camera, and a ray going down to the ground
    // cannot reach it. At -150 the plane is below, so nothing is claimed about the plain pick
    // there.
    if (height > 3.9) ExpectNotValid(pick(low, on_ground, reference, false));
    ExpectSolved(pick(low, on_ground, reference, true), {{kFree}, "", 2, {-3, 1, 0}, 1e-6});

    // Above the horizon: on the plane through the target facing the camera.
    const cgmath::Ray<double> sky = ray_at({60, 10});
    const InputPoint in_sky = pick(low, {60, 10}, reference, true);
    ASSERT_TRUE(in_sky.IsValid());
    EXPECT_EQ(in_sky.InferenceTypes(), std::vector<int32_t>{kFree});
    // (-10, 10, -3.9) is the viewing direction from the eye to the target at the origin. A zero
    // dot product puts the point on the plane through the target at right angles to it, and the
    // zero cross product below puts it on the pointer's ray.
    EXPECT_NEAR(cgmath::Dot(in_sky.Position() - P3{0, 0, 0}, V3{-10, 10, -3.9}), 0, 1e-9);
    EXPECT_NEAR(cgmath::Length(cgmath::Cross(in_sky.Position() - sky.origin, sky.direction)), 0, 1e-9);

    // Seen edge-on, the ground is met nowhere.
    View().GetCamera() = front;
    ExpectSolved(pick(front, scene_->Screen({3, 0, -1}), reference, true), {{kFree}, "", 2, {3, 0, -1}, 1e-6});
  }
  // Near the red axis through the reference, that axis holds the point.
  View().GetCamera() = low;
  // The red axis through this reference has y = 6 and z = 4, so a point held on it stays at height
  // 4 and does not drop to the ground.
  const P3 raised{-6, 6, 4};
  const InputPoint along = pick(low, scene_->Screen({-4, 6, 4}), raised, true);
  EXPECT_EQ(along.InferenceTypes(), std::vector<int32_t>{kRed});
  EXPECT_NEAR(along.Position().z, 4, 1e-6);
  // Geometry still snaps.
  const InputPoint corner = pick(low, scene_->Screen({2, 2, 0}), raised, true);
  EXPECT_EQ(corner.InferenceTypes(), std::vector<int32_t>{kEndpoint});
}

TEST_F(SolveTest, AStaleSceneEmptiesThePointAndReportsIt) {
  InputPoint point = PickAt({1, 1.2, 0});
  ASSERT_TRUE(point.IsValid());
  auto operation = scene_->model.BeginOperation("hide");
  ASSERT_TRUE(operation.has_value());
  // Hiding an edge away from the pointer is enough: the commit gives the model a new revision, and
  // the scene still belongs to the one before.
  ASSERT_TRUE(scene_->model.GetRootEntities().GetEdges().front().SetHidden(*operation, true).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  // The same point object is used again, so the check shows that a failed pick also clears the
  // earlier valid result.
  const auto picked = point.Pick(View(), *scene_->root, scene_->Screen({1, 1.2, 0}));
  ASSERT_FALSE(picked.has_value());
  EXPECT_EQ(picked.error(), (viewport::ViewportError{1, "viewport queries are stale for the model revision"}));
  ExpectNotValid(point);
}

TEST_F(SolveTest, PluginTargetsSnapAloneAndPlanesCrossWhatThePointIsHeldOn) {
  using Target = viewport::PluginSnapTarget;
  struct Case {
    const char* name;
    std::vector<Target> targets;
    P3 pointer;
    Expected expected;
  };
  // The leading number is 0 for a point, 1 for a line through two points and 2 for a plane given
  // by a point and a normal. Points and lines snap by themselves. A plane adds to an edge or face
  // snap by crossing it: x = 0.5 meets the edge at (0.5, 0, 0), however far away the plane's own
  // point (0.5, 7, 7) is. A plane parallel to the edge or face gives no crossing and leaves that
  // snap unchanged.
  const Case cases[] = {
      {"a point target", {{0, {-2, 3, 0}, {}, false, {}, "Grid"}}, {-2.05, 3, 0}, {{kSnap}, "Grid", 0, {-2, 3, 0}}},
      {"a line target",
       {{1, {-3, 3, 0}, {-1, 3, 0}, false, {}, "Rail"}},
       {-2, 3.05, 0},
       {{kSnap}, "Rail", 1, {-2, 3, 0}, 1e-2}},
      {"a point target without label",
       {{0, {-2, 3, 0}, {}, false, {}, ""}},
       {-2.05, 3, 0},
       {{kSnap}, "", 0, {-2, 3, 0}}},
      {"a plane across an edge",
       {{2, {0.5, 7, 7}, {}, false, {2, 0, 0}, "Wall"}},
       {0.55, -0.05, 0},
       {{kOnEdge, kSnap}, "On Edge \u00B7 Wall", 0, {0.5, 0, 0}}},
      {"a plane across the face",
       {{2, {1.1, 0, 0}, {}, false, {1, 0, 0}, "Wall"}},
       {1.05, 1, 0},
       {{kOnFace, kSnap}, "On Face \u00B7 Wall", 1, {1.1, 1, 0}}},
      {"a plane seen face-on is ignored",
       {{2, {0, 0, 0.01}, {}, false, {0, 0, 1}, "Floor"}},
       {1.05, 1, 0},
       {{kOnFace}, "On Face", 2, {1.05, 1, 0}, 1e-6}},
      {"a plane along the edge is ignored",
       {{2, {0, 0.001, 0}, {}, false, {0, 1, 0}, "Wall"}},
       {0.5, -0.05, 0},
       {{kOnEdge}, "On Edge", 1, {0.5, 0, 0}, 1e-3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View().SetPluginSnapTargets(c.targets);
    ExpectSolved(PickAt(c.pointer), c.expected);
  }
}

TEST_F(SolveTest, SectionCutLinesSnapOnlyWhileCutsShow) {
  // The expected snap lies between the first two points, on y = 3, with the pointer 1.2 pixels
  // above it.
  View().Queries()->section_cut_segments = {{-3, 3, 0}, {-1, 3, 0}, {-3, 4, 0}};
  ExpectSolved(PickAt({-2, 3.05, 0}),
               {{static_cast<int32_t>(InferenceType::OnSection)}, "On Section", 1, {-2, 3, 0}, 1e-2});
  View().SetShowSectionCuts(false);
  EXPECT_EQ(PickAt({-2, 3.05, 0}).InferenceTypes(), std::vector<int32_t>{kFree});
}

// A diagonal edge from (-2, -2) to (2, 2), looked at from above the reference (-2, 1).
TEST(AcquiredDirectionTest, AnEdgeSnapFromAReferenceOffersItsPerpendicularUntilTheReferenceMoves) {
  model::ModelBuilder builder;
  viewport::test::AddLooseEdge(builder, builder.RootEntities(), {-2, -2, 0}, {2, 2, 0});
  viewport::test::InferenceScene scene =
      viewport::test::MakeInferenceScene(viewport::test::BuildModel(builder), CenteredOn({-2, 1, 0}));
  const InputPoint reference = InputPoint::InputPointAt({-2, 1, 0});
  const auto pick = [&scene](const P3& at, const InputPoint& from) {
    // Each pick fills a new point, so an acquired direction cannot be carried by the point itself.
    InputPoint point;
    EXPECT_TRUE(point.PickFrom(*scene.view, *scene.root, scene.Screen(at), from).has_value());
    return point.InferenceTypes();
  };
  // The line at right angles to the edge through the reference runs through (-1.5, 0.5), far from the edge.
  const P3 across{-1.55, 0.5, 0};
  // Nothing has been acquired yet, and the axes through the reference are out of reach: 0.45 units
  // to the green one and 0.5 to the red one are about 11 and 12 pixels, beyond the limit of 8.
  EXPECT_EQ(pick(across, reference), std::vector<int32_t>{kFree});
  // This pick on the edge acquires its perpendicular. From (-2, 1) along (1, -1) it passes (-1.5,
  // 0.5), less than a pixel from `across`, so the next pick finds it.
  EXPECT_EQ(pick({0.5, 0.5, 0}, reference), std::vector<int32_t>{kOnEdge});
  EXPECT_EQ(pick(across, reference), std::vector<int32_t>{kPerpendicularToEdge});
  EXPECT_EQ(pick({2.05, 2.05, 0}, reference), std::vector<int32_t>{kEndpoint});
  EXPECT_EQ(pick(across, reference), std::vector<int32_t>{kPerpendicularToEdge})
      << "an endpoint leaves the acquired direction as it was";
  EXPECT_EQ(pick(across, InputPoint::InputPointAt({-2, 1 + 1e-6, 0})), std::vector<int32_t>{kFree})
      << "a reference that moved forgets it";
  // Going back to the first reference does not bring the direction back; another pick on the edge
  // would have to acquire it again.
  EXPECT_EQ(pick(across, reference), std::vector<int32_t>{kFree});
}

}  // namespace
