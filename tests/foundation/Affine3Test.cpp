// Tests of the affine transform: inverse, composition, boxes, rotations and the determinant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Plane3.h"
#include "foundation/cgmath/Ray.h"
#include "foundation/cgmath/Size.h"

namespace cgmath {
namespace {

using A = Affine3<double>;
using P = Point3<double>;
using V = Vector3<double>;
using B = BBox3<double>;

void ExpectNear(const P& a, const P& b) {
  EXPECT_NEAR(a.x, b.x, 1e-12);
  EXPECT_NEAR(a.y, b.y, 1e-12);
  EXPECT_NEAR(a.z, b.z, 1e-12);
}

// Compares entry by entry so that a failure names the entry that differs. The tolerance is
// absolute, which suits the small numbers used here.
void ExpectNear(const A& a, const A& b) {
  const auto x = a.ToArray();
  const auto y = b.ToArray();
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], y[i], 1e-12) << "entry " << i;
}

// Its axes are neither unit length nor perpendicular, so a transpose could not pass for the
// inverse. With y x z = (13, -1, -0.25), the determinant is 2 * 13 - 0.5 = 25.5, so an inverse
// exists.
const A kSheared{{2, 0.5, 0}, {0.25, 3, 1}, {0, -1, 4}, {5, -6, 7}};

// Records copy these values byte for byte and inner loops pass them around freely.
static_assert(std::is_trivially_copyable_v<A> && std::is_trivially_copyable_v<B>);
static_assert(std::is_trivially_copyable_v<Plane3<double>> && std::is_trivially_copyable_v<Ray<double>>);
static_assert(std::is_trivially_copyable_v<Point2<float>> && std::is_trivially_copyable_v<Size<int>>);
// Allows no padding or extra member beside the three axes and the translation.
static_assert(sizeof(A) == 12 * sizeof(double));

TEST(Affine3, InverseUndoesTheTransform) {
  ExpectNear(A{}.Inverse(), A{});
  // Checked in both orders, so the translation must be undone whether the inverse is applied first
  // or last.
  ExpectNear(kSheared.Compose(kSheared.Inverse()), A{});
  ExpectNear(kSheared.Inverse().Compose(kSheared), A{});
}

TEST(Affine3, InverseOfCoplanarAxesIsNonFiniteWithoutFailing) {
  // The z axis is the sum of the other two, so the determinant is 0 and no inverse exists. Callers
  // learn this from non-finite entries and not from an exception, and have to test for them.
  const A flat{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {}};
  const auto m = flat.Inverse().ToArray();
  EXPECT_TRUE(std::ranges::any_of(m, [](double v) { return !std::isfinite(v); }));
}

TEST(Affine3, ComposeAppliesInnerFirst) {
  // With the move inside, the origin goes to (1,0,0) and is then turned to (0,1,0). With the turn
  // inside, the origin stays put and is then moved to (1,0,0).
  const A move = A::Translation({1, 0, 0});
  const A turn = A::Rotation({0, 0, 0}, {0, 0, 1}, 90);
  ExpectNear(turn.Compose(move)({0, 0, 0}), P{0, 1, 0});
  ExpectNear(move.Compose(turn)({0, 0, 0}), P{1, 0, 0});
  // Exact equality: composing with the identity must not bring in any rounding.
  EXPECT_EQ(kSheared.Compose(A{}), kSheared);
  EXPECT_EQ(A{}.Compose(kSheared), kSheared);
}

TEST(Affine3, TransformBox) {
  struct Case {
    const char* name;
    A transform;
    B box;
    B expected;
  };
  // The quarter turn maps (x, y) to (-y, x), so x from 0 to 2 and y from 0 to 1 become x from -1
  // to 0 and y from 0 to 2. Mapping just the min and max corners would leave x in the wrong order.
  const Case cases[] = {
      {"translation", A::Translation({1, 2, 3}), B{{0, 0, 0}, {1, 1, 1}}, B{{1, 2, 3}, {2, 3, 4}}},
      {"quarter turn about z", A::Rotation({0, 0, 0}, {0, 0, 1}, 90), B{{0, 0, 0}, {2, 1, 1}},
       B{{-1, 0, 0}, {0, 2, 1}}},
      {"point box", A::Translation({1, 2, 3}), B{{1, 1, 1}, {1, 1, 1}}, B{{2, 3, 4}, {2, 3, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const B result = c.transform.TransformBox(c.box);
    ExpectNear(result.min, c.expected.min);
    ExpectNear(result.max, c.expected.max);
  }
}

TEST(Affine3, StoresTheAxesAndTranslationInColumnOrder) {
  // Numbers 1 to 9 are the X, Y and Z axes in turn and 10 to 12 the translation. All differ, so a
  // swapped row and column would show.
  const A t = A::FromArray({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  EXPECT_EQ(t.XAxis(), (V{1, 2, 3}));
  EXPECT_EQ(t.Translation(), (V{10, 11, 12}));
  // A point maps to x·X' + y·Y' + z·Z' + T, a vector without T.
  EXPECT_EQ(t({1, 1, 1}), (P{22, 26, 30}));
  // Twice the Z axis (7, 8, 9), with the translation left out.
  EXPECT_EQ(t.TransformVector({0, 0, 2}), (V{14, 16, 18}));
}

TEST(Affine3, Determinant) {
  struct Case {
    const char* name;
    A transform;
    double expected;
  };
  // The sign matters as well as the size: a mirror gives -1, and axes in one plane give 0.
  const Case cases[] = {
      {"identity", A{}, 1},
      {"scaling", A::Scaling(2, 3, 4), 24},
      {"mirror", A::Scaling(1, -1, 1), -1},
      {"coplanar axes", A{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {}}, 0},
      {"sheared", kSheared, 25.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(c.transform.Determinant(), c.expected);
  }
  // The axis (1, -2, 5) is not of unit length; using it without normalising would move the
  // determinant away from 1.
  EXPECT_NEAR(A::Rotation({1, 2, 3}, {1, -2, 5}, 33).Determinant(), 1, 1e-15);
}

TEST(Affine3, EqualityComparesTheTwelveNumbersAsDoubles) {
  // 0.0 and -0.0 differ in their bytes but are equal as doubles, so comparing the raw memory would
  // fail here.
  EXPECT_EQ(A::Translation({0, 0, 0}), A::Translation({-0.0, 0, 0}));
  const A nan = A::Translation({std::nan(""), 0, 0});
  // Uses == directly, the operator under test. An object holding a NaN is unequal even to itself,
  // so equality may not take a shortcut on the address.
  EXPECT_FALSE(nan == nan);
}

TEST(Affine3, Rotation) {
  // A turn by 0 degrees about a centre away from the origin must leave no translation behind. In
  // the next check the origin lies at (-1,0,0) from the centre, turns to (0,-1,0) and ends at
  // (1,-1,0).
  ExpectNear(A::Rotation({3, 4, 5}, {1, 2, 3}, 0), A{});
  ExpectNear(A::Rotation({1, 0, 0}, {0, 0, 1}, 90)({0, 0, 0}), P{1, -1, 0});
  // Points on the axis stay fixed whatever the angle.
  ExpectNear(A::Rotation({1, 2, 3}, {1, 1, 0}, 37)({2, 3, 3}), P{2, 3, 3});
}

// Right-handed turns seen from the axis tip: every column of the linear part, so every sign of the cross-product
// terms, shows in where the three unit vectors go.
TEST(Affine3, RotationTurnsTheUnitAxesCounterclockwise) {
  struct Case {
    const char* name;
    V axis;
    double degrees;
    V x, y, z;  // the images of X, Y and Z
  };
  // Axes of length 2, 0.5 and the square root of 3 show that only the direction counts. The turn
  // about the diagonal carries X to Y, Y to Z and Z to X.
  const Case cases[] = {
      {"quarter turn about x", {1, 0, 0}, 90, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {"quarter turn about y", {0, 2, 0}, 90, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      {"quarter turn about z", {0, 0, 0.5}, 90, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
      {"negative angle about z", {0, 0, 1}, -90, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {"third of a turn about the diagonal", {1, 1, 1}, 120, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The centre is the origin, so the translation must come out as zero and the axes alone are
    // the images of the unit vectors.
    const A rotation = A::Rotation({}, c.axis, c.degrees);
    ExpectNear(AsPoint(rotation.XAxis()), AsPoint(c.x));
    ExpectNear(AsPoint(rotation.YAxis()), AsPoint(c.y));
    ExpectNear(AsPoint(rotation.ZAxis()), AsPoint(c.z));
    ExpectNear(AsPoint(rotation.Translation()), P{});
  }
}

}  // namespace
}  // namespace cgmath
