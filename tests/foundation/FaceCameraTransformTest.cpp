// Tests of the camera-facing turns of component instances and of their camera-independent bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/camera/FaceCameraTransform.h"

namespace camera {
namespace {

using A = cgmath::Affine3<double>;
using B = cgmath::BBox3<double>;
using P = cgmath::Point3<double>;
using V = cgmath::Vector3<double>;

// The camera looks at the world origin, not at the instance. The perspective rows below still
// expect the direction from the instance origin to the eye, so the target must not influence the
// turn.
Camera Perspective(const P& eye, const V& up = {0, 0, 1}) {
  return Camera::MakeCamera(eye, {}, up, true, 45);
}
Camera Parallel(const P& eye, const P& target) {
  return Camera::MakeCamera(eye, target, {0, 0, 1}, false, 45);
}

void ExpectNear(const V& a, const V& b, double tolerance = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}
void ExpectNear(const P& a, const P& b, double tolerance = 1e-12) {
  ExpectNear(cgmath::AsVector(a), cgmath::AsVector(b), tolerance);
}
// Lengths are ignored, so expected directions can be written unnormalized. A zero vector divides
// to NaN, which fails the comparison instead of passing unnoticed.
void ExpectSameDirection(const V& a, const V& b) {
  ExpectNear(a / cgmath::Length(a), b / cgmath::Length(b));
}

// The side a camera-facing instance shows: -Y for rotations, kept on the same side for mirrored ones.
V Front(const A& t) {
  // X cross Z is -Y for the identity: (1,0,0) x (0,0,1) = (0,-1,0). The y axis takes no part
  // except through the sign of the determinant, so shearing y leaves the result alone. Mirroring y
  // keeps the cross product but makes the determinant negative, and the negation gives (0,1,0),
  // which is where that instance's own -Y points.
  const V front = cgmath::Cross(t.XAxis(), t.ZAxis());
  return t.Determinant() < 0 ? -front : front;
}
// Removes the part of v along the axis, which must not have zero length. Across (0,0,1), the
// vector (-5,-10,2) becomes (-5,-10,0).
V Across(const V& v, const V& axis) {
  const V n = axis / cgmath::Length(axis);
  return v - n * cgmath::Dot(v, n);
}

const A kQuarterTurnAboutX = A::Rotation({}, {1, 0, 0}, 90);

TEST(FaceCameraTransform, TurnsTheInstanceMinusYTowardTheViewer) {
  struct Case {
    const char* name;
    A instance;
    Camera camera;
    V expected_minus_y;
  };
  // For the first row, eye minus instance origin is (0,-10,2) - (5,0,0) = (-5,-10,2), and dropping
  // the part along z gives (-5,-10,0). The parallel row uses eye minus target instead, (-3,-10,2),
  // so the position of the instance doesn't matter there.
  const Case cases[] = {
      {"perspective looks from the eye to the instance origin",
       A::Translation({5, 0, 0}),
       Perspective({0, -10, 2}),
       {-5, -10, 0}},
      {"parallel looks along the view direction",
       A::Translation({5, 0, 0}),
       Parallel({0, -10, 2}, {3, 0, 0}),
       {-3, -10, 0}},
      {"eye on the axis points the front against the screen up",
       A::Translation({5, 0, 0}),
       Perspective({5, 0, 10}, {1, 0, 0}),
       {-1, 0, 0}},
      {"mirrored instance turns its own -Y side",
       A{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {5, 0, 0}},
       Perspective({0, -10, 2}),
       {-5, -10, 0}},
      {"mirrored and scaled instance",
       A{{-3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {5, 0, 0}},
       Perspective({0, -10, 2}),
       {-5, -10, 0}},
      {"tilted instance turns about its own axis", kQuarterTurnAboutX, Perspective({10, 5, 0}), {1, 0, 0}},
      {"sheared y axis does not move the front",
       A{{1, 0, 0}, {0.7, 1, 0.4}, {0, 0, 1}, {5, 0, 0}},
       Perspective({0, -10, 2}),
       {-5, -10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const A turn = FaceCameraTransform(c.instance, c.camera);
    // The turn acts in world space, after the instance's own placement.
    const A shown = turn.Compose(c.instance);
    // Turning about the line through the instance origin along its z axis moves neither the origin
    // nor that axis.
    ExpectNear(shown({0, 0, 0}), c.instance({0, 0, 0}));
    ExpectNear(shown.ZAxis(), c.instance.ZAxis());
    ExpectSameDirection(Across(Front(shown), shown.ZAxis()), c.expected_minus_y);
    // With a y axis along world Y, the image of -Y must itself point the expected way, a check
    // that doesn't go through Front. The tilted and sheared rows have other y axes and skip it.
    if (c.instance.YAxis().x == 0 && c.instance.YAxis().z == 0) {
      ExpectSameDirection(shown.TransformVector({0, -1, 0}), c.expected_minus_y);
    }
  }
}

TEST(FaceCameraTransform, NeutralCasesGiveTheIdentity) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    A instance;
    Camera camera;
  };
  // In the first row the eye minus the origin is (0,-10,0), already straight along -Y. The others
  // lack something the turn needs: a usable axis, a front (x parallel to z makes the cross product
  // zero), or a viewing direction across the axis.
  const Case cases[] = {
      {"already facing the eye", A::Translation({1, 2, 3}), Perspective({1, -8, 3})},
      {"x axis parallel to z axis", A{{0, 0, 2}, {0, 1, 0}, {0, 0, 1}, {}}, Perspective({0, -10, 2})},
      {"zero x axis", A{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {}}, Perspective({3, -10, 2})},
      {"zero z axis", A{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {}}, Perspective({3, -10, 2})},
      {"non-finite z axis", A{{1, 0, 0}, {0, 1, 0}, {0, 0, nan}, {}}, Perspective({3, -10, 2})},
      {"eye on the axis with up along the axis", A{}, Perspective({0, 0, 5}, {0, 0, 1})},
      {"eye at the origin of the instance", A{}, Perspective({0, 0, 0}, {0, 0, 1})},
      {"non-finite eye", A{}, Perspective({nan, 1, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared exactly, so a turn that is merely close to the identity fails.
    EXPECT_EQ(FaceCameraTransform(c.instance, c.camera), A{});
  }
}

TEST(FaceCameraTransformUnder, KeepsTheMovedInstanceFacingLikeTheOuterTransformWould) {
  const A instance{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {5, 1, 0}};
  const A turn = FaceCameraTransform(instance, Perspective({-4, -9, 3}));
  // The expectations below come from the outer transform and the instance alone. With an identity
  // turn, a result that wrongly carried the turn along would go unnoticed.
  ASSERT_NE(turn, A{});
  struct Case {
    const char* name;
    A outer;
  };
  const Case cases[] = {
      {"translation", A::Translation({3, -2, 1})},
      {"turn about world z elsewhere", A::Rotation({-1, 4, 0}, {0, 0, 1}, 70)},
      {"tilt", A::Rotation({2, 2, 2}, {1, 1, 0}, 35)},
      {"non-uniform scale", A::Scaling(3, 0.5, 2)},
      {"scale after a turn", A::Scaling(1, 4, 1).Compose(A::Rotation({}, {0, 1, 1}, 50))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const A result = FaceCameraTransformUnder(c.outer, turn, instance);
    const A moved = c.outer.Compose(instance);
    const A shown = result.Compose(instance);
    ExpectNear(shown({0, 0, 0}), moved({0, 0, 0}), 1e-11);
    // Only the direction is compared, which leaves the length of the axis open under the scaling
    // rows.
    ExpectSameDirection(shown.ZAxis(), moved.ZAxis());
    ExpectSameDirection(Across(Front(shown), moved.ZAxis()), Across(Front(moved), moved.ZAxis()));
  }
}

TEST(FaceCameraTransformUnder, RigidOuterTransformComesBackUnchanged) {
  const A instance = A::Rotation({}, {0, 0, 1}, 20).Compose(A::Translation({4, -1, 2}));
  const A turn = FaceCameraTransform(instance, Perspective({-6, 3, 8}));
  ASSERT_NE(turn, A{});
  // Rotation and translation only, so nothing is stretched and all entries of the result can be
  // compared with the outer transform, not just origin and facing.
  const A outer = A::Translation({1, 2, 3}).Compose(A::Rotation({0, 5, 0}, {1, -2, 3}, 110));
  const auto result = FaceCameraTransformUnder(outer, turn, instance).ToArray();
  const auto expected = outer.ToArray();
  for (size_t i = 0; i < result.size(); ++i) EXPECT_NEAR(result[i], expected[i], 1e-12) << "entry " << i;
}

TEST(FaceCameraTransformUnder, DegenerateAxisGivesTheOuterTransformAfterTheTurn) {
  // The zero z axis leaves nothing to turn about, so the plain composition is expected, and
  // exactly.
  const A flat{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}};
  const A outer = A::Rotation({1, 1, 1}, {0, 1, 0}, 30);
  const A turn = A::Rotation({2, 0, 0}, {0, 0, 1}, 45);
  EXPECT_EQ(FaceCameraTransformUnder(outer, turn, flat), outer.Compose(turn));
  // The outer transform may flatten the axis too.
  EXPECT_EQ(FaceCameraTransformUnder(A::Scaling(1, 1, 0), turn, A{}), A::Scaling(1, 1, 0).Compose(turn));
}

TEST(FaceCameraBounds, BoxOnTheAxisGrowsByTheToleranceOnly) {
  // The instance origin is at z = 3 and the box spans z = 4 to 7, so axial distances run from 1 to
  // 4. The box has no extent across the axis, so whatever it gains in x and y is tolerance.
  const B result = FaceCameraBounds(A::Translation({1, 2, 3}), B{{1, 2, 4}, {1, 2, 7}});
  const double tolerance = 4e-12;  // 1e-12 times the farthest axial distance, 4
  EXPECT_DOUBLE_EQ(result.min.x, 1 - tolerance);
  EXPECT_DOUBLE_EQ(result.min.y, 2 - tolerance);
  EXPECT_DOUBLE_EQ(result.min.z, 4 - tolerance);
  EXPECT_DOUBLE_EQ(result.max.x, 1 + tolerance);
  EXPECT_DOUBLE_EQ(result.max.y, 2 + tolerance);
  EXPECT_DOUBLE_EQ(result.max.z, 7 + tolerance);
  EXPECT_GT(result.max.x, 1);
}

TEST(FaceCameraBounds, ZeroAxisReturnsTheBoxUnchanged) {
  const B box{{1, 2, 3}, {4, 5, 6}};
  // Without an axis there is nothing to sweep, and no tolerance is added either.
  EXPECT_EQ(FaceCameraBounds(A{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {}}, box), box);
}

TEST(FaceCameraBounds, UprightInstanceSpansTheCircleOfItsFarthestCorner) {
  // Corners reach 2 from the axis through (10, 20, 0); the axial range is 1 to 5.
  const A instance = A::Rotation({}, {0, 0, 1}, 30).Compose(A{});
  const A placed = A::Translation({10, 20, 0}).Compose(instance);
  // The box is centred on the axis in x and y with half sizes 1.2 and 1.6, so its corners lie
  // sqrt(1.44 + 2.56) = 2 away. That gives 8 to 12 in x and 18 to 22 in y. The 30 degree turn
  // about z leaves the axis upright and doesn't change this.
  const B result = FaceCameraBounds(placed, B{{8.8, 18.4, 1}, {11.2, 21.6, 5}});
  const double tolerance = 5e-12;
  // The allowed error of 1e-14 is far below the 5e-12 padding, so missing padding would fail.
  ExpectNear(result.min, P{8 - tolerance, 18 - tolerance, 1 - tolerance}, 1e-14);
  ExpectNear(result.max, P{12 + tolerance, 22 + tolerance, 5 + tolerance}, 1e-14);
}

TEST(FaceCameraBounds, HoldsTheBoxUnderEveryTurnAboutATiltedAxis) {
  const A instance = A::Translation({1, -2, 3}).Compose(A::Rotation({}, {1, 2, 0}, 40)).Compose(A::Scaling(2, 2, 2));
  struct Case {
    const char* name;
    B box;
    // When false, the result only has to hold the swept corners and may be larger.
    bool tight;  // a single point sweeps a circle, whose box the result is
  };
  const Case cases[] = {
      {"box", instance.TransformBox(B{{-1, 0.5, 0}, {2, 1, 3}}), false},
      {"point off the axis", B{{4, 0, 1}, {4, 0, 1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const B result = FaceCameraBounds(instance, c.box);
    B swept;
    for (int degrees = 0; degrees < 360; ++degrees) {
      // The box is already in world space, so the turn applies to its corners directly, about the
      // line through the instance origin along its z axis.
      const A turn = A::Rotation(instance({0, 0, 0}), instance.ZAxis(), degrees);
      for (int corner = 0; corner < 8; ++corner) {
        const P p = turn(c.box.Corner(corner));
        EXPECT_TRUE(result.Contains(p)) << degrees << " degrees, corner " << corner;
        swept.Grow(p);
      }
    }
    if (c.tight) {
      // One-degree steps come within r·(1 − cos 0.5°) of the true extent, far less than 1e-3 here.
      ExpectNear(result.min, swept.min, 1e-3);
      ExpectNear(result.max, swept.max, 1e-3);
    }
  }
}

}  // namespace
}  // namespace camera
