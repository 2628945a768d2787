// Tests of the texture placement math: default axes, evaluation in both directions, special placements and
// carrying a placement through a transformation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TextureExpectations.h"
#include "core/detail/TextureMapping.h"

namespace model::detail::texture_mapping_test {

using P = cgmath::Point3<double>;
using V = cgmath::Vector3<double>;
using A = cgmath::Affine3<double>;

// Checks the texture mapping functions against tables of worked values and by running them
// forwards and backwards. A point is projected onto axes derived from the face normal, and the
// inverse of the placement then gives the texture position. Points are in metres, while a
// placement works in inches on row vectors: entries 6 and 7 translate, entries 2 and 5 add
// perspective, and entry 8 is the homogeneous scale. The later tests carry a placement through a
// transformation and check that moved points still show the same texture.
const double kNan = std::nan("");

// A NaN component fails these checks, because a comparison with NaN is false, so a broken result
// can't slip through.
void ExpectNear(const V& a, const V& b, double tolerance = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

void ExpectNear(const cgmath::Point2<double>& a, const cgmath::Point2<double>& b, double tolerance) {
  test::ExpectNearUv(a, b, tolerance);
}

// The axes satisfy u x v = n for a usable normal. For the normal (0, -2, 0), u = (1, 0, 0) and v =
// (0, 0, 1) give (0, -1, 0), its unit direction.
TEST(TextureMappingTest, DefaultAxesFormARightHandedFrameWithTheNormal) {
  struct Row {
    const char* name;
    V normal;
    V u;
    V v;
  };
  // The expected u is the z axis crossed with the normal, normalised: (1, 1, 1) gives (-1, 1, 0) /
  // sqrt(2). For a vertical normal that product is zero, so u is the x axis instead and just v
  // depends on up or down.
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

// A common factor, even a negative one, doesn't change what a placement shows, so it must not hide
// the identity. The translation may be off by far more than the other entries: 4e-5 inches is
// about one micrometre. Multiples of the identity whose homogeneous scale is nearly zero are
// rejected.
TEST(TextureMappingTest, IdentityIsRecognisedUpToItsScale) {
  struct Row {
    const char* name;
    UvTransform m;
    bool identity;
  };
  const std::vector<Row> rows = {
      {"identity", kIdentityUvTransform, true},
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

// The inverse placement is applied, so a placement that enlarges the image makes the coordinates
// smaller: scales of 2 and 4 take (1, 1) to (0.5, 0.25). Placements that can't be used fall back
// to the default projection instead of failing.
TEST(TextureMappingTest, TextureCoordinatesFollowThePlacementAndTheSize) {
  const double inch = kMetresPerInch;
  struct Row {
    const char* name;
    P point;
    V normal;
    // The coordinates are divided by this: {2, 0.5} turns (0.3, -0.2) into (0.15, -0.4), and the
    // default leaves them in metres.
    TextureSize size;
    std::optional<UvTransform> placement;
    cgmath::Point2<double> expected;
  };
  // In the horizon row a texture position q maps to q.x / (1 - q.x) along u, whose inverse is p /
  // (1 + p). At p = -1 inch the divisor is zero, so the default coordinates are expected.
  const std::vector<Row> rows = {
      {"default projection in metres", {0.3, -0.2, 5}, {0, 0, 1}, {}, std::nullopt, {0.3, -0.2}},
      {"divided by the size", {0.3, -0.2, 5}, {0, 0, 1}, {2, 0.5}, std::nullopt, {0.15, -0.4}},
      {"down facing mirrors v", {0.3, 0.2, 0}, {0, 0, -1}, {}, std::nullopt, {0.3, -0.2}},
      {"up facing at (2, 3)", {2, 3, 0}, {0, 0, 1}, {}, std::nullopt, {2, 3}},
      {"down facing at (2, 3)", {2, 3, 0}, {0, 0, -1}, {}, std::nullopt, {2, -3}},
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

// Here w = 0.01 u + 0.02 v + 1 varies over the plane. The position (10, 5) has w = 1.2 and lands
// at (13 / 1.2, 9 / 1.2), about (10.83, 7.5) inches.
const UvTransform kPerspective{1, 0, 0.01, 0, 1, 0.02, 3, 4, 1};

// Goes from a texture position to a point and back, so an error in either direction shows unless
// both share it.
TEST(TextureMappingTest, PointForAPositionShowsThatPositionOnThePlane) {
  struct Row {
    const char* name;
    V normal;
    std::optional<UvTransform> placement;
  };
  const std::vector<Row> rows = {
      {"default projection, up", {0, 0, 1}, std::nullopt},
      {"default projection, down", {0, 0, -2}, std::nullopt},
      {"skewed on a slanted plane", {1, -2, 0.5}, UvTransform{0.8, 0.3, 0, -0.2, 1.1, 0, 5, -7, 1}},
      {"perspective on a wall", {0, 1, 0}, kPerspective},
      {"homogeneous scale", {0, 0, 1}, UvTransform{2, 0, 0, 0, 4, 0, 6, 0, 2}},
  };
  // No coordinate is zero, so a result that forgot the plane's distance from the origin would be
  // noticed.
  const P on_plane{0.4, -1.5, 2.25};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Some normals in the table are not of unit length; with the unit normal the dot products
    // below are distances in metres.
    const V n = UnitTextureNormal(row.normal);
    for (const cgmath::Point2<double>& position :
         std::vector<cgmath::Point2<double>>{{0, 0}, {0.7, -0.2}, {-1.3, 2.4}}) {
      const auto point = PointForTextureCoordinates(position, on_plane, row.normal, row.placement);
      ASSERT_TRUE(point.has_value());
      // Equal distances along the normal mean that the point found lies on the plane that was
      // given.
      EXPECT_NEAR(cgmath::Dot(cgmath::AsVector(*point), n), cgmath::Dot(cgmath::AsVector(on_plane), n), 1e-12);
      ExpectNear(ComputeTextureCoordinates(*point, row.normal, row.placement), position, 1e-9);
    }
  }
  // A position on the placement's horizon has no point.
  const UvTransform horizon{1, 0, -1, 0, 1, 0, 0, 0, 1};
  // The position is one inch along u, where w = 1 * -1 + 1 = 0, so there is nothing to divide by.
  EXPECT_FALSE(PointForTextureCoordinates({kMetresPerInch, 0}, on_plane, {0, 0, 1}, horizon).has_value());
}

// The weight must be exactly 1 when there is no placement, no perspective, or a placement that
// can't be inverted. Otherwise it follows the homogeneous divisor at the point.
TEST(TextureMappingTest, PerspectiveWeightIsOneUnlessThePlacementHasUsablePerspective) {
  struct Row {
    const char* name;
    std::optional<UvTransform> placement;
    // Says whether the entries contain perspective, not whether it can be used: the singular row
    // is true here and still expects a weight of 1, as its second row is twice its first.
    bool perspective;
  };
  const std::vector<Row> rows = {
      {"unset", std::nullopt, false},
      {"affine", UvTransform{0.8, 0.3, 0, -0.2, 1.1, 0, 5, -7, 1}, false},
      {"affine with a homogeneous scale", UvTransform{2, 0, 0, 0, 2, 0, 0, 0, 2}, false},
      {"perspective", kPerspective, true},
      {"perspective term in m8 alone", UvTransform{1, 0, 0, 0, 1, 0, 0, 0, 1e-13}, true},
      {"singular perspective", UvTransform{1, 0, 0.01, 2, 0, 0.02, 0, 0, 0}, true},
  };
  const P point{0.3, 0.8, 0};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.placement) {
      EXPECT_EQ(HasNoUvPerspective(*row.placement), !row.perspective);
    }
    const double weight = TexturePerspectiveWeight(point, {0, 0, 1}, row.placement);
    if (!row.placement || !row.perspective || !IsInvertibleUvTransform(*row.placement)) {
      EXPECT_EQ(weight, 1.0);
      continue;
    }
    // The weight is the reciprocal of the placement's w at the texture position the point shows.
    const cgmath::Point2<double> q = ComputeTextureCoordinates(point, {0, 0, 1}, row.placement) * (1 / kMetresPerInch);
    // The position was converted to inches above because the placement's entries work in inches;
    // with metres, w would come out wrong.
    const UvTransform& m = *row.placement;
    EXPECT_NEAR(weight * (q.x * m[2] + q.y * m[5] + m[8]), 1.0, 1e-12);
    EXPECT_NE(weight, 1.0);
  }
}

// The result is the placement times the plane change, or unset when that product is unusable. An
// unset input counts as the identity, but an identity result stays set here, whereas
// TransformTextureMapping returns it as unset.
TEST(TextureMappingTest, CompositionIsSetOnlyWhenFiniteAndInvertible) {
  const UvTransform shift{1, 0, 0, 0, 1, 0, 10, -4, 1};
  struct Row {
    const char* name;
    std::optional<UvTransform> placement;
    UvTransform plane_change;
    std::optional<UvTransform> expected;
  };
  // The third row fixes the order: scaling by 2 and 3 and then shifting keeps the translation at
  // (10, -4), while the opposite order would give (20, -12). The singular row has the determinant
  // 1 * 4 - 2 * 2 = 0.
  const std::vector<Row> rows = {
      {"unset counts as the identity", std::nullopt, shift, shift},
      {"unset through the identity is the identity, set", std::nullopt, kIdentityUvTransform, kIdentityUvTransform},
      {"the placement applies first", UvTransform{2, 0, 0, 0, 3, 0, 0, 0, 1}, shift,
       UvTransform{2, 0, 0, 0, 3, 0, 10, -4, 1}},
      {"singular product", UvTransform{1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 0, 2, 4, 0, 0, 0, 1}, std::nullopt},
      {"not finite product", UvTransform{1, 0, 0, 0, 1, 0, 0, 0, 1}, {kNan, 0, 0, 0, 1, 0, 0, 0, 1}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Exact comparison works because the finite products consist of small whole numbers, which
    // doubles represent without rounding.
    EXPECT_EQ(ComposeUvTransform(row.placement, row.plane_change), row.expected);
  }
}

// The texture a point shows must be the one its image shows after the face moved.
TEST(TextureMappingTest, CarriedPlacementKeepsTheTextureOnTheSamePoints) {
  // The points share z = 2, so they lie on one plane that does not pass through the origin.
  const std::vector<P> face = {{1, 1, 2}, {2.5, 1.2, 2}, {1.7, 1.9, 2}};
  const V normal{0, 0, 1};
  struct Row {
    const char* name;
    A transform;
    std::optional<UvTransform> stored;
  };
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
    // A mirroring transformation reverses the winding of a face, so its normal is negated: scaling
    // by (-1, 1, 1) leaves (0, 0, 1) as it is, and the new normal is (0, 0, -1). Transforming the
    // normal as a plain vector works for the non-uniform scale because the normal lies along one
    // of the scale's axes; a slanted one would need the inverse transpose.
    const V new_normal = row.transform.Determinant() < 0 ? -row.transform.TransformVector(normal)
                                                         : row.transform.TransformVector(normal);
    // Any point of the plane serves as its reference: the plane's origin is its projection along the normal.
    const auto carried = TransformTextureMapping(row.stored, face[1], normal, row.transform, new_normal);
    // Both reference points project to the same origin (0, 0, 2), so even the rounding must agree.
    EXPECT_EQ(TransformTextureMapping(row.stored, face[2], normal, row.transform, new_normal), carried);
    for (const P& p : face) {
      const auto before = ComputeTextureUV(p, normal, {}, row.stored);
      const auto after = ComputeTextureUV(row.transform(p), new_normal, {}, carried);
      // The old point under the old placement and its image under the carried one must show the
      // same position.
      ExpectNear(after, before, 1e-9);
    }
  }
}

// The default v axis points the other way on the reversed face: (0.3, 0.6) would read as (0.3,
// -0.6). The carried placement has -1 in entry 4 to make up for that. Reversing again multiplies
// to the identity, which comes back as unset.
TEST(TextureMappingTest, ReversingTwiceReturnsToTheDefaultProjection) {
  const P outer{0.3, 0.6, 1};
  const A identity;
  const auto reversed = TransformTextureMapping(std::nullopt, outer, {0, 0, 1}, identity, {0, 0, -1});
  ASSERT_TRUE(reversed.has_value());
  const UvTransform mirrored{1, 0, 0, 0, -1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR((*reversed)[i], mirrored[i], 1e-12) << i;
  EXPECT_FALSE(TransformTextureMapping(reversed, outer, {0, 0, -1}, identity, {0, 0, 1}).has_value());
}

TEST(TextureMappingTest, CarryingKeepsTheStoredPlacementWhenNothingUsableChanges) {
  const P outer{1, 1, 0};
  // The homogeneous scale of 2 is deliberate input for the exact comparisons: dividing by it would
  // give the same image, half an inch of shift each way, but different stored numbers.
  const UvTransform stored{2, 0, 0, 0, 2, 0, 1, 1, 2};
  // Unchanged: the same stored values come back, not a rescaled equivalent.
  const auto same = TransformTextureMapping(stored, outer, {0, 0, 1}, A(), {0, 0, 1});
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(*same, stored);
  // A translation by less than the tolerance keeps the stored placement too.
  const auto nudged = TransformTextureMapping(stored, outer, {0, 0, 1}, A::Translation({1e-7, 0, 0}), {0, 0, 1});
  ASSERT_TRUE(nudged.has_value());
  // The shift of 1e-7 m is about 4e-6 inches, well under the 4e-5 that still counts as no change.
  EXPECT_EQ(*nudged, stored);
  // A collapsing transformation cannot carry a texture: the stored placement stays.
  const auto collapsed = TransformTextureMapping(stored, outer, {0, 0, 1}, A::Scaling(0, 1, 1), {0, 0, 1});
  // Scaling x by zero flattens the face to a line, which leaves no inverse to carry the texture
  // with.
  ASSERT_TRUE(collapsed.has_value());
  EXPECT_EQ(*collapsed, stored);
  // An unset placement stays unset when nothing changes and does not turn into a stored identity.
  EXPECT_FALSE(TransformTextureMapping(std::nullopt, outer, {0, 0, 1}, A(), {0, 0, 1}).has_value());
}

using test::ExpectPlacement;

TEST(TextureMappingTest, CarryingGivesTheWorkedPlacements) {
  // Converts metres to the inches of a placement, so a move of 1 m becomes a translation of about
  // 39.37.
  const double in = 1 / kMetresPerInch;
  const P flat{1, 0, 0};
  const P wall{0, 1, 1};
  // Moving a face along its own plane sets a translation; moving it along its normal keeps the default.
  const auto along = TransformTextureMapping(std::nullopt, flat, {0, 0, 1}, A::Translation({1, 0, 0}), {0, 0, 1});
  ASSERT_TRUE(along.has_value());
  // The point that was at x = 1 is now at x = 2, and subtracting the translation brings its u
  // coordinate back to 1 m.
  ExpectPlacement(*along, {1, 0, 0, 0, 1, 0, in, 0, 1}, 1e-9);
  EXPECT_FALSE(TransformTextureMapping(std::nullopt, flat, {0, 0, 1}, A::Translation({0, 0, 5}), {0, 0, 1}));
  // Turning a face over in place mirrors the first texture axis, or the second for a horizontal face.
  const auto wall_over = TransformTextureMapping(std::nullopt, wall, {1, 0, 0}, A(), {-1, 0, 0});
  ASSERT_TRUE(wall_over.has_value());
  // On a wall u is horizontal and flips with the normal, from +y to -y, while v stays on +z. Entry
  // 0 therefore changes sign.
  ExpectPlacement(*wall_over, {-1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-12);
  const auto floor_over = TransformTextureMapping(std::nullopt, flat, {0, 0, 1}, A(), {0, 0, -1});
  ASSERT_TRUE(floor_over.has_value());
  // On a horizontal face u stays on +x and v flips, so the sign change is in entry 4.
  ExpectPlacement(*floor_over, {1, 0, 0, 0, -1, 0, 0, 0, 1}, 1e-12);
  // A placement scaled as a whole is the same placement: kept bit for bit, or absent when it is the identity.
  const UvTransform skew_times_3{3, 0.6, 0, -0.3, 3, 0, 30, 9, 3};
  EXPECT_EQ(TransformTextureMapping(skew_times_3, flat, {0, 0, 1}, A(), {0, 0, 1}), skew_times_3);
  // Three times the identity is still the identity, so the result is unset rather than the stored
  // numbers.
  EXPECT_FALSE(TransformTextureMapping(UvTransform{3, 0, 0, 0, 3, 0, 0, 0, 3}, flat, {0, 0, 1}, A(), {0, 0, 1}));
}

}  // namespace model::detail::texture_mapping_test
