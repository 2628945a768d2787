// Tests of the texture placement math: default axes, evaluation, carrying a placement along and pins.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/detail/TextureMapping.h"

namespace model::detail {
namespace {

using P = cgmath::Point3<double>;
using V = cgmath::Vector3<double>;
using A = cgmath::Affine3<double>;

// The nine entries are read row by row and applied to a row vector: (u, v, 1) times the matrix
// gives the plane position before division. Entries 6 and 7 are the translation in inches, 2 and 5
// the perspective terms, and 8 the homogeneous scale. The matrix leads from texture to plane, so
// looking up a texture coordinate needs its inverse.
constexpr UvTransform kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kNan = std::nan("");

// A NaN component fails the check, because its difference is never within the tolerance.
void ExpectNear(const V& a, const V& b, double tolerance = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

void ExpectNear(const cgmath::Point2<double>& a, const cgmath::Point2<double>& b, double tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
}

// The expected axes follow u = z cross normal and v = normal cross u, both normalised. For (1, 1,
// 1) that is (-1, 1, 0) and (-1, -1, 2) before normalising. A vertical normal makes the first
// product vanish, so u is set to x there, and v then flips sign between up and down.
TEST(TextureMappingTest, DefaultAxesFormARightHandedFrameWithTheNormal) {
  struct Row {
    const char* name;
    V normal;
    V u;
    V v;
  };
  const std::vector<Row> rows = {
      {"up", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {"down mirrors v", {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
      {"not normalised", {0, 0, 7}, {1, 0, 0}, {0, 1, 0}},
      {"zero counts as up", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {"not finite counts as up", {kNan, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {"x", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"minus y", {0, -2, 0}, {1, 0, 0}, {0, 0, 1}},
      {"slanted",
       {1, 1, 1},
       {-1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 0},
       {-1 / std::sqrt(6.0), -1 / std::sqrt(6.0), 2 / std::sqrt(6.0)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TextureAxes axes = MakeAxesForNormal(row.normal);
    ExpectNear(axes.u, row.u);
    ExpectNear(axes.v, row.v);
  }
}

// Multiplying all nine entries by one factor leaves the mapping unchanged, so the entries are
// judged relative to the last one. A last entry as small as 1e-13 is refused before that, although
// its ratios would match. The translation limit is wider than the others because it is a length in
// inches: 4e-5 inches is about a micrometre.
TEST(TextureMappingTest, IdentityIsRecognisedUpToItsScale) {
  struct Row {
    const char* name;
    UvTransform m;
    bool identity;
  };
  const std::vector<Row> rows = {
      {"identity", kIdentity, true},
      {"scaled by 3", {3, 0, 0, 0, 3, 0, 0, 0, 3}, true},
      {"scaled by -1", {-1, 0, 0, 0, -1, 0, 0, 0, -1}, true},
      {"translation within 4e-5", {1, 0, 0, 0, 1, 0, 3e-5, -3e-5, 1}, true},
      {"translation beyond 4e-5", {1, 0, 0, 0, 1, 0, 5e-5, 0, 1}, false},
      {"rotation term beyond 1e-9", {1, 2e-9, 0, 0, 1, 0, 0, 0, 1}, false},
      {"perspective term", {1, 0, 1e-6, 0, 1, 0, 0, 0, 1}, false},
      {"scale of u", {2, 0, 0, 0, 1, 0, 0, 0, 1}, false},
      {"mirror", {1, 0, 0, 0, -1, 0, 0, 0, 1}, false},
      {"homogeneous scale too small", {1e-13, 0, 0, 0, 1e-13, 0, 0, 0, 1e-13}, false},
      {"not a number", {kNan, 0, 0, 0, 1, 0, 0, 0, 1}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsIdentityUvTransform(row.m), row.identity);
  }
}

// The point is projected onto the axes of the normal, taken through the inverse placement and
// divided by the texture size. A placement scaling by 2 and 4 therefore turns (1, 1) into (0.5,
// 0.25), and a shift of +10 inches moves the coordinate by -10 inches.
TEST(TextureMappingTest, TextureCoordinatesFollowThePlacementAndTheSize) {
  const double inch = kMetresPerInch;
  struct Row {
    const char* name;
    P point;
    V normal;
    TextureSize size;
    // No value means the default projection along the axes of the normal.
    std::optional<UvTransform> placement;
    cgmath::Point2<double> expected;
  };
  // An empty size leaves the coordinates in metres. The singular placement has two equal rows and
  // so no inverse. In the horizon row the point is (-1, 0) in inches, and the inverse placement
  // gives the divisor -1 + 1 = 0. In these cases the lookup falls back to the default projection
  // instead of returning infinities.
  const std::vector<Row> rows = {
      {"default projection in metres", {0.3, -0.2, 5}, {0, 0, 1}, {}, std::nullopt, {0.3, -0.2}},
      {"divided by the size", {0.3, -0.2, 5}, {0, 0, 1}, {2, 0.5}, std::nullopt, {0.15, -0.4}},
      {"down facing mirrors v", {0.3, 0.2, 0}, {0, 0, -1}, {}, std::nullopt, {0.3, -0.2}},
      {"translated by ten inches", {0, 0, 0}, {0, 0, 1}, {}, UvTransform{1, 0, 0, 0, 1, 0, 10, 0, 1}, {-10 * inch, 0}},
      {"scaled placement", {1, 1, 0}, {0, 0, 1}, {}, UvTransform{2, 0, 0, 0, 4, 0, 0, 0, 1}, {0.5, 0.25}},
      {"homogeneous scale cancels", {1, 1, 0}, {0, 0, 1}, {}, UvTransform{4, 0, 0, 0, 8, 0, 0, 0, 2}, {0.5, 0.25}},
      {"singular placement is ignored",
       {0.5, 0.5, 0},
       {0, 0, 1},
       {},
       UvTransform{1, 0, 0, 1, 0, 0, 0, 0, 1},
       {0.5, 0.5}},
      {"not finite placement is ignored",
       {0.5, 0.5, 0},
       {0, 0, 1},
       {},
       UvTransform{kNan, 0, 0, 0, 1, 0, 0, 0, 1},
       {0.5, 0.5}},
      {"point at the horizon keeps the default",
       {-inch, 0, 0},
       {0, 0, 1},
       {},
       UvTransform{1, 0, -1, 0, 1, 0, 0, 0, 1},
       {-inch, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExpectNear(ComputeTextureUV(row.point, row.normal, row.size, row.placement), row.expected, 1e-12);
  }
}

// The texture a point shows must be the one its image shows after the face moved.
TEST(TextureMappingTest, CarriedPlacementKeepsTheTextureOnTheSamePoints) {
  // The face lies away from the origin, so rotations and scales also shift it and the carried
  // translation is tested too.
  const std::vector<P> outer = {{1, 1, 2}, {3, 1, 2}, {3, 2, 2}, {1, 2, 2}};
  const V normal{0, 0, 1};
  struct Row {
    const char* name;
    A transform;
    std::optional<UvTransform> stored;
  };
  // One placement is affine with a shear and a shift, the other has perspective terms, so the
  // carrying has to handle the full matrix and not just its linear part.
  const UvTransform skewed{0.8, 0.3, 0, -0.2, 1.1, 0, 5, -7, 1};
  const UvTransform perspective{1, 0, 0.01, 0, 1, 0.02, 3, 4, 1};
  const std::vector<Row> rows = {
      {"translation", A::Translation({0.4, -3, 1}), std::nullopt},
      {"rotation about z", A::Rotation({1, 1, 0}, {0, 0, 1}, 30), std::nullopt},
      {"rotation onto a wall", A::Rotation({0, 0, 0}, {1, 0, 0}, 90), std::nullopt},
      {"tilt with a stored skew", A::Rotation({2, 0, 0}, {1, 1, 0}, 40), skewed},
      {"non-uniform scale with perspective", A::Scaling(2, 0.5, 1), perspective},
      {"mirror through a plane", A::Scaling(-1, 1, 1), skewed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A mirror reverses the winding of the loop, so the normal that belongs to the moved loop is
    // the negated image. Transforming the normal as a plain vector is right only because the
    // scales here keep it perpendicular to the face; a general non-uniform scale would need the
    // inverse transpose.
    const V new_normal = row.transform.Determinant() < 0 ? -row.transform.TransformVector(normal)
                                                         : row.transform.TransformVector(normal);
    const auto carried = TransformTextureMapping(row.stored, outer, normal, row.transform, new_normal);
    // One corner and two inner points, so agreement is not limited to the corners passed in.
    for (const P& p : {P{1, 1, 2}, P{2.5, 1.2, 2}, P{1.7, 1.9, 2}}) {
      const auto before = ComputeTextureUV(p, normal, {}, row.stored);
      // Point, normal and placement must all be the moved ones; mixing in an old one would compare
      // different projections.
      const auto after = ComputeTextureUV(row.transform(p), new_normal, {}, carried);
      ExpectNear(after, before, 1e-9);
    }
  }
}

TEST(TextureMappingTest, ReversingTwiceReturnsToTheDefaultProjection) {
  const std::vector<P> outer = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const A identity;
  // Nothing moves here, only the normal turns over. The v axis goes from (0, 1, 0) to (0, -1, 0),
  // so the placement must negate v to leave the texture where it was.
  const auto reversed = TransformTextureMapping(std::nullopt, outer, {0, 0, 1}, identity, {0, 0, -1});
  ASSERT_TRUE(reversed.has_value());
  const UvTransform mirrored{1, 0, 0, 0, -1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR((*reversed)[i], mirrored[i], 1e-12) << i;
  // The second reversal cancels the first. The product is the identity, which is reported as no
  // placement, so a face turned twice ends up with nothing stored.
  EXPECT_FALSE(TransformTextureMapping(reversed, outer, {0, 0, -1}, identity, {0, 0, 1}).has_value());
}

TEST(TextureMappingTest, CarryingKeepsTheStoredPlacementWhenNothingUsableChanges) {
  const std::vector<P> outer = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // The last entry is 2, so dividing by it would give a translation of 0.5. Comparing with the raw
  // values exposes a result that was rescaled on the way.
  const UvTransform stored{2, 0, 0, 0, 2, 0, 1, 1, 2};
  // Unchanged: the same stored values come back, not a rescaled equivalent.
  const auto same = TransformTextureMapping(stored, outer, {0, 0, 1}, A(), {0, 0, 1});
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(*same, stored);
  // A translation by less than the tolerance keeps the stored placement too.
  const auto nudged = TransformTextureMapping(stored, outer, {0, 0, 1}, A::Translation({1e-7, 0, 0}), {0, 0, 1});
  ASSERT_TRUE(nudged.has_value());
  EXPECT_EQ(*nudged, stored);
  // A collapsing transformation cannot carry a texture: the stored placement stays.
  const auto collapsed = TransformTextureMapping(stored, outer, {0, 0, 1}, A::Scaling(0, 1, 1), {0, 0, 1});
  ASSERT_TRUE(collapsed.has_value());
  EXPECT_EQ(*collapsed, stored);
  // With nothing stored and nothing changed, no placement is created.
  EXPECT_FALSE(TransformTextureMapping(std::nullopt, outer, {0, 0, 1}, A(), {0, 0, 1}).has_value());
}

// A pin holds a model point followed by the texture position, in metres, that must appear there.
struct PinCase {
  const char* name;
  std::vector<TexturePin> pins;
  V normal;
  std::optional<UvTransform> stored;
};

// The number of pins decides how much freedom the solution has: one shifts the texture, two also
// turn and scale it evenly, three allow shear and separate scales, and four allow perspective. The
// solved matrix is checked through the lookup, which runs in the opposite direction, so both must
// agree on axes, units and inversion.
TEST(TextureMappingTest, SolvedPlacementShowsEveryPinsTexturePosition) {
  // A quarter turn: the texture's u direction runs along the second plane axis and its v direction
  // against the first.
  const UvTransform rotated{0, 1, 0, -1, 0, 0, 0, 0, 1};
  const std::vector<PinCase> cases = {
      {"one pin", {{{0.5, 0.5, 0}, {0.1, 0.2}}}, {0, 0, 1}, std::nullopt},
      {"one pin over a stored rotation", {{{0.5, 0.5, 0}, {0.1, 0.2}}}, {0, 0, 1}, rotated},
      {"two pins", {{{0, 0, 0}, {0, 0}}, {{1, 1, 0}, {0, 2}}}, {0, 0, 1}, std::nullopt},
      {"two pins on a wall", {{{0, 3, 0}, {0.5, 0}}, {{0, 3, 1}, {0.5, 1}}}, {1, 0, 0}, rotated},
      {"three pins shear", {{{0, 0, 1}, {0, 0}}, {{1, 0, 1}, {1, 0}}, {{0.5, 1, 1}, {0, 1}}}, {0, 0, 1}, std::nullopt},
      {"four pins in perspective",
       {{{0, 0, 0}, {0, 0}}, {{2, 0, 0}, {1, 0}}, {{1.5, 1, 0}, {1, 1}}, {{0.5, 1, 0}, {0, 1}}},
       {0, 0, 1},
       std::nullopt},
      {"four pins on a slanted plane",
       {{{0, 0, 0}, {0, 0}}, {{1, 0, 1}, {1, 0}}, {{1, 1, 1}, {1, 1}}, {{0, 1, 0}, {0, 1.5}}},
       {-1, 0, 1},
       std::nullopt},
  };
  for (const PinCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto placement = PlaceTextureByPins(c.pins, c.normal, c.stored);
    ASSERT_TRUE(placement.has_value()) << placement.error().message;
    for (const TexturePin& pin : c.pins) {
      // The size stays empty because pin positions are in metres; a real size would divide the
      // result.
      ExpectNear(ComputeTextureUV(pin.point, c.normal, {}, *placement), pin.uv, 1e-9);
    }
  }
}

TEST(TextureMappingTest, OnePinKeepsTheStoredPlacementMorePinsReplaceIt) {
  // A mirrored placement (a reversed face) stays mirrored when one pin moves it.
  const UvTransform mirrored{1, 0, 0, 0, -1, 0, 0, 0, 1};
  // Mirroring takes (0.1, 0.2) to (0.1, -0.2), so reaching (0.5, 0.5) needs a shift of (0.4, 0.7)
  // metres. Only the translation has to change.
  const std::vector<TexturePin> one = {{{0.5, 0.5, 0}, {0.1, 0.2}}};
  const auto moved = PlaceTextureByPins(one, {0, 0, 1}, mirrored);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ((*moved)[0], 1);
  EXPECT_EQ((*moved)[4], -1);
  // Two or more pins fix the placement themselves: the stored one plays no part.
  const std::vector<std::vector<TexturePin>> more = {
      {{{0, 0, 0}, {0, 0}}, {{0, 2, 0}, {0, 1}}},
      {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{0, 1, 0}, {0, 1}}},
      {{{0, 0, 0}, {0, 0}}, {{2, 0, 0}, {1, 0}}, {{1.5, 1, 0}, {1, 1}}, {{0.5, 1, 0}, {0, 1}}},
  };
  for (const std::vector<TexturePin>& pins : more) {
    SCOPED_TRACE(pins.size());
    const auto over_mirror = PlaceTextureByPins(pins, {0, 0, 1}, mirrored);
    const auto over_nothing = PlaceTextureByPins(pins, {0, 0, 1}, std::nullopt);
    ASSERT_TRUE(over_mirror.has_value());
    ASSERT_TRUE(over_nothing.has_value());
    // Exact equality is right here: the stored placement must not enter the arithmetic at all, so
    // not even rounding may differ.
    EXPECT_EQ(*over_mirror, *over_nothing);
  }
  // Pins that match the default projection give the identity.
  const auto identity = PlaceTextureByPins(more[1], {0, 0, 1}, mirrored);
  ASSERT_TRUE(identity.has_value());
  // Unlike carrying a placement, pinning returns the identity as a matrix and not as an absent
  // value.
  EXPECT_TRUE(IsIdentityUvTransform(*identity));
}

// Compares the entries without dividing by the last one. An equivalent matrix with another overall
// factor fails, so the results must be normalised to a last entry of 1.
void ExpectPlacement(const UvTransform& actual, const UvTransform& expected, double tolerance) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "entry " << i;
}

// Worked examples: pins given as texture position (metres) and plane point.
TEST(TextureMappingTest, PinsGiveTheWorkedPlacements) {
  // Inches in a metre, about 39.37. A pin moved by one metre gives this value in the translation,
  // because placements store inches.
  const double in = 1 / kMetresPerInch;
  struct Row {
    const char* name;
    std::vector<TexturePin> pins;
    UvTransform expected;
  };
  // The rows of the matrix can be read off the pins. With (0, 0) fixed and texture (1, 0) pinned
  // at (0, 2), the first row is (0, 2); an even scale and turn then forces the second row to (-2,
  // 0). With three pins the second row is free: texture (0, 1) moves from (1, 1) to (1, 4), which
  // gives (0, 3).
  const std::vector<Row> rows = {
      {"one pin moves by a metre", {{{1, 0, 0}, {0, 0}}}, {1, 0, 0, 0, 1, 0, in, 0, 1}},
      {"two pins turn a quarter and scale by 2",
       {{{0, 0, 0}, {0, 0}}, {{0, 2, 0}, {1, 0}}},
       {0, 2, 0, -2, 0, 0, 0, 0, 1}},
      {"two pins turn about a moved pin", {{{1, 1, 0}, {0, 0}}, {{1, 2, 0}, {1, 0}}}, {0, 1, 0, -1, 0, 0, in, in, 1}},
      {"three pins scale each axis and move",
       {{{1, 1, 0}, {0, 0}}, {{3, 1, 0}, {1, 0}}, {{1, 4, 0}, {0, 1}}},
       {2, 0, 0, 0, 3, 0, in, in, 1}},
      {"four pins on the same square give the identity",
       {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{1, 1, 0}, {1, 1}}, {{0, 1, 0}, {0, 1}}},
       {1, 0, 0, 0, 1, 0, 0, 0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto placement = PlaceTextureByPins(row.pins, {0, 0, 1}, std::nullopt);
    ASSERT_TRUE(placement.has_value()) << placement.error().message;
    ExpectPlacement(*placement, row.expected, 1e-9);
  }
  // A keystone: the perspective weights at the four pins are 1, 1, 2 and 2.
  const std::vector<TexturePin> keystone = {
      {{0, 0, 0}, {0, 0}}, {{2, 0, 0}, {1, 0}}, {{1.5, 1, 0}, {1, 1}}, {{0.5, 1, 0}, {0, 1}}};
  const auto placement = PlaceTextureByPins(keystone, {0, 0, 1}, std::nullopt);
  ASSERT_TRUE(placement.has_value());
  // The upper two pins are 1 apart and the lower two 2 apart for the same texture width, so the
  // divisor at the top is twice that at the bottom.
  const double weights[] = {1, 1, 2, 2};
  for (size_t i = 0; i < keystone.size(); ++i) {
    // Texture positions are turned into inches first, the unit in which the matrix works.
    const cgmath::Point2<double> q = keystone[i].uv * in;
    // This sum is the third component of the row vector times the matrix, by which the other two
    // are divided.
    EXPECT_NEAR(q.x * (*placement)[2] + q.y * (*placement)[5] + (*placement)[8], weights[i], 1e-9) << i;
  }
}

TEST(TextureMappingTest, CarryingGivesTheWorkedPlacements) {
  const double in = 1 / kMetresPerInch;
  const std::vector<P> flat = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const std::vector<P> wall = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
  // Moving a face along its own plane sets a translation; moving it along its normal keeps the default.
  const auto along = TransformTextureMapping(std::nullopt, flat, {0, 0, 1}, A::Translation({1, 0, 0}), {0, 0, 1});
  ASSERT_TRUE(along.has_value());
  // One metre along u appears as 39.37 inches in entry 6.
  ExpectPlacement(*along, {1, 0, 0, 0, 1, 0, in, 0, 1}, 1e-9);
  // A move along the normal does not change the projection onto u and v, so no placement is
  // needed.
  EXPECT_FALSE(TransformTextureMapping(std::nullopt, flat, {0, 0, 1}, A::Translation({0, 0, 5}), {0, 0, 1}));
  // Turning a face over in place mirrors the first texture axis, or the second for a horizontal face.
  const auto wall_over = TransformTextureMapping(std::nullopt, wall, {1, 0, 0}, A(), {-1, 0, 0});
  ASSERT_TRUE(wall_over.has_value());
  // For normal x the axes are u = y and v = z; for normal -x they are u = -y and v = z. Only u
  // flips.
  ExpectPlacement(*wall_over, {-1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-12);
  const auto floor_over = TransformTextureMapping(std::nullopt, flat, {0, 0, 1}, A(), {0, 0, -1});
  ASSERT_TRUE(floor_over.has_value());
  // A horizontal face keeps u = x for both normals, so here v flips.
  ExpectPlacement(*floor_over, {1, 0, 0, 0, -1, 0, 0, 0, 1}, 1e-12);
  // A placement scaled as a whole is the same placement: kept bit for bit, or absent when it is the identity.
  const UvTransform skew_times_3{3, 0.6, 0, -0.3, 3, 0, 30, 9, 3};
  EXPECT_EQ(TransformTextureMapping(skew_times_3, flat, {0, 0, 1}, A(), {0, 0, 1}), skew_times_3);
  EXPECT_FALSE(TransformTextureMapping(UvTransform{3, 0, 0, 0, 3, 0, 0, 0, 3}, flat, {0, 0, 1}, A(), {0, 0, 1}));
}

TEST(TextureMappingTest, UnusablePinsAreRefused) {
  struct Row {
    const char* name;
    std::vector<TexturePin> pins;
    const char* message;
    // The default lets the rows without a stored placement leave this field out.
    std::optional<UvTransform> stored = std::nullopt;
  };
  // Pins are compared after projection onto the plane, so points that differ only in z coincide.
  // The stored placement with last entry 0 sends texture (0, 0) to a divisor of 0, so it has no
  // plane point to shift. A fold shows as divisors of mixed sign: with the corner at (0.2, 0.2)
  // they are in the ratio -0.6 : 0.2 : 1 : 0.2, while the valid keystone has 1, 1, 2, 2.
  const std::vector<Row> rows = {
      {"no pins", {}, "texture placement takes one to four pins"},
      {"five pins",
       {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{1, 1, 0}, {1, 1}}, {{0, 1, 0}, {0, 1}}, {{2, 2, 0}, {2, 2}}},
       "texture placement takes one to four pins"},
      {"point not finite", {{{kNan, 0, 0}, {0, 0}}}, "texture pins must be finite"},
      {"uv infinite", {{{0, 0, 0}, {INFINITY, 0}}}, "texture pins must be finite"},
      {"two pins on one texture position",
       {{{0, 0, 0}, {1, 1}}, {{1, 0, 0}, {1, 1}}},
       "texture pins must be distinct and not collinear"},
      {"two pins on one point",
       {{{0, 0, 0}, {0, 0}}, {{0, 0, 0}, {1, 1}}},
       "texture pins must be distinct and not collinear"},
      {"points differing only along the normal",
       {{{0, 0, 0}, {0, 0}}, {{0, 0, 3}, {1, 1}}},
       "texture pins must be distinct and not collinear"},
      {"three collinear texture positions",
       {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 1}}, {{0, 1, 0}, {2, 2}}},
       "texture pins must be distinct and not collinear"},
      {"three collinear points",
       {{{0, 0, 0}, {0, 0}}, {{1, 1, 0}, {1, 0}}, {{2, 2, 0}, {0, 1}}},
       "texture pins must be distinct and not collinear"},
      {"four pins with three collinear",
       {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{2, 0, 0}, {1, 1}}, {{0, 1, 0}, {0, 1}}},
       "texture pins must be distinct and not collinear"},
      {"one pin at the stored placement's horizon",
       {{{0, 0, 0}, {0, 0}}},
       "texture pins must be distinct and not collinear",
       UvTransform{1, 0, 1, 0, 1, 0, 0, 0, 0}},
      {"one pin moving a singular stored placement",
       {{{0, 0, 0}, {0, 0}}},
       "texture pins must be distinct and not collinear",
       UvTransform{1, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"crossed corners",
       {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{0, 1, 0}, {1, 1}}, {{1, 1, 0}, {0, 1}}},
       "texture pins fold the texture over itself"},
      {"one corner pulled inside",
       {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{0.2, 0.2, 0}, {1, 1}}, {{0, 1, 0}, {0, 1}}},
       "texture pins fold the texture over itself"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto placement = PlaceTextureByPins(row.pins, {0, 0, 1}, row.stored);
    // Must stop the test here, since reading the error of a successful result is not allowed.
    ASSERT_FALSE(placement.has_value());
    // All refusals share one code, so the message is what tells the reasons apart.
    EXPECT_EQ(placement.error().code, 2);
    EXPECT_EQ(placement.error().message, row.message);
  }
}

}  // namespace
}  // namespace model::detail
