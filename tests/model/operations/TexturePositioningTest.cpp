// Tests of computing a placement from pins, from a drag that moves the texture, from a drag that turns and scales
// it, and from quarter turns and mirrorings.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "TextureExpectations.h"
#include "core/detail/TextureMapping.h"
#include "model/TextureTransforms.h"

namespace model::detail::texture_positioning_test {

using P = cgmath::Point3<double>;
using V = cgmath::Vector3<double>;
using test::ExpectPlacement;

const double kNan = std::nan("");

void ExpectNear(const cgmath::Point2<double>& a, const cgmath::Point2<double>& b, double tolerance) {
  test::ExpectNearUv(a, b, tolerance);
}

struct PinCase {
  const char* name;
  std::vector<TexturePin> pins;
  V normal;
  // The placement the face holds before the pins are applied; nullopt means the default
  // projection.
  std::optional<UvTransform> stored;
};

TEST(TexturePositioningTest, SolvedPlacementShowsEveryPinsTexturePosition) {
  // A placement is nine numbers, three rows that a texture position multiplies from the left: (u,
  // v, 1) times the matrix gives a plane position times its weight. Here (1, 0) goes to (0, 1) and
  // (0, 1) to (-1, 0), a quarter turn counter-clockwise.
  const UvTransform rotated{0, 1, 0, -1, 0, 0, 0, 0, 1};
  // The first two-pin row lays a texture length of 2 along a plane diagonal of length 1.414, so it
  // shrinks the image by 0.707 and turns its v axis 45 degrees clockwise. The slanted row passes a
  // normal of length 1.414, so normals need not be unit vectors.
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
      ExpectNear(ComputeTextureUV(pin.point, c.normal, {}, *placement), pin.uv, 1e-9);
    }
  }
}

TEST(TexturePositioningTest, OnePinKeepsTheStoredPlacementMorePinsReplaceIt) {
  // A mirrored placement (a reversed face) stays mirrored when one pin moves it.
  const UvTransform mirrored{1, 0, 0, 0, -1, 0, 0, 0, 1};
  const std::vector<TexturePin> one = {{{0.5, 0.5, 0}, {0.1, 0.2}}};
  const auto moved = PlaceTextureByPins(one, {0, 0, 1}, mirrored);
  ASSERT_TRUE(moved.has_value());
  // One pin changes the translation only. The mirrored placement shows (0.1, 0.2) at (0.1, -0.2),
  // so bringing it to (0.5, 0.5) shifts by (0.4, 0.7) metres, and the diagonal keeps 1 and -1
  // exactly.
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
    // Exact equality, without a tolerance: the stored placement must not enter the arithmetic at
    // all.
    EXPECT_EQ(*over_mirror, *over_nothing);
  }
  // Pins that match the default projection give the identity.
  const auto identity = PlaceTextureByPins(more[1], {0, 0, 1}, mirrored);
  ASSERT_TRUE(identity.has_value());
  EXPECT_TRUE(IsIdentityUvTransform(*identity));
}

// Worked examples: pins given as texture position (metres) and plane point.
TEST(TexturePositioningTest, PinsGiveTheWorkedPlacements) {
  // Pins are in metres but a placement works in inches, so a shift of one metre appears as about
  // 39.37 in the third row.
  const double in = 1 / kMetresPerInch;
  struct Row {
    const char* name;
    std::vector<TexturePin> pins;
    UvTransform expected;
  };
  // The first row is where one unit of u goes, the second where one unit of v goes, the third the
  // shift. In the quarter-turn row u = 1 lies at (0, 2), giving (0, 2); two pins allow only a turn
  // and an even scale, so v follows as (-2, 0). A third pin frees the v axis: it lies at (1, 4), 3
  // above the first pin, giving (0, 3).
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
  // The lower side is 2 long and the upper 1, so the upper pins need twice the weight. With weight
  // 1 + v, the pin at (1, 1) has the weighted position (3, 2), and dividing by 2 gives its point
  // (1.5, 1).
  const double weights[] = {1, 1, 2, 2};
  for (size_t i = 0; i < keystone.size(); ++i) {
    const cgmath::Point2<double> q = keystone[i].uv * in;
    EXPECT_NEAR(q.x * (*placement)[2] + q.y * (*placement)[5] + (*placement)[8], weights[i], 1e-9) << i;
  }
}

TEST(TexturePositioningTest, UnusablePinsAreRefused) {
  struct Row {
    const char* name;
    std::vector<TexturePin> pins;
    const char* message;
    std::optional<UvTransform> stored = std::nullopt;
  };
  // Points are compared after projection along the normal, so (0, 0, 0) and (0, 0, 3) count as
  // one. The number of pins is tested before the geometry: pins 1, 3 and 5 of the five lie on one
  // line, yet the count is reported. At the horizon the weight at (0, 0) is the last number, 0, so
  // the pin has no finite place to move from. The singular placement sends u and v both along x.
  // In the last row (0.2, 0.2) lies inside the triangle of the other three points, so the corners
  // are not convex.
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
    ASSERT_FALSE(placement.has_value());
    EXPECT_EQ(placement.error().code, 2);
    EXPECT_EQ(placement.error().message, row.message);
  }
}

// A drag moves the image by the plane distance between its two points and keeps everything else, perspective too.
TEST(TexturePositioningTest, MovingCarriesWhatLayUnderOnePointToTheOther) {
  struct Row {
    const char* name;
    V normal;
    std::optional<UvTransform> current;
    P from;
    P to;
  };
  // The second row has the plane points of the first with heights 3 and -2 added; both move the
  // image by (1, -0.5). The perspective row stores weights that grow by 0.01 and 0.02 per unit of
  // u and v.
  const std::vector<Row> rows = {
      {"default projection", {0, 0, 1}, std::nullopt, {0.2, 0.1, 0}, {1.2, -0.4, 0}},
      {"a point off the plane counts as its projection", {0, 0, 1}, std::nullopt, {0.2, 0.1, 3}, {1.2, -0.4, -2}},
      {"skewed on a wall", {1, 0, 0}, UvTransform{0.8, 0.3, 0, -0.2, 1.1, 0, 5, -7, 1}, {0, 1, 1}, {0, 0.5, 2}},
      {"perspective", {0, 0, 1}, UvTransform{1, 0, 0.01, 0, 1, 0.02, 3, 4, 1}, {0.1, 0.1, 0}, {0.3, -0.2, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const UvTransform moved = MoveTexture(row.current, row.normal, row.from, row.to);
    ExpectNear(ComputeTextureCoordinates(row.to, row.normal, moved),
               ComputeTextureCoordinates(row.from, row.normal, row.current), 1e-9);
    if (row.current) {
      const UvTransform& m = *row.current;
      // A shift in the plane adds multiples of the third column to the other two and leaves the
      // third alone, so the weights must be equal to the last bit.
      EXPECT_EQ((std::array{moved[2], moved[5], moved[8]}), (std::array{m[2], m[5], m[8]}));
    }
  }
  // The worked move: a metre along x on a face facing up.
  ExpectPlacement(MoveTexture(std::nullopt, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}),
                  {1, 0, 0, 0, 1, 0, 1 / kMetresPerInch, 0, 1}, 1e-9);
}

TEST(TexturePositioningTest, TurningAndScalingKeepsThePivotAndTakesOnePointToTheOther) {
  struct Row {
    const char* name;
    V normal;
    std::optional<UvTransform> current;
    P pivot;
    P from;
    P to;
  };
  // The change is the turn and even scale about the pivot that takes the first point to the
  // second. In the second row the offset (1, 0) becomes (0, 2): a quarter turn and a factor of 2.
  // On the slanted plane (1, -1, 0) and (0, 1, -1) have equal length and a dot product of -1, so
  // the image turns by 120 degrees without scaling.
  const std::vector<Row> rows = {
      {"quarter turn about the origin", {0, 0, 1}, std::nullopt, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {"turn and double about a moved pivot", {0, 0, 1}, std::nullopt, {1, 1, 0}, {2, 1, 0}, {1, 3, 0}},
      {"over a stored skew on a slanted plane",
       {1, 1, 1},
       UvTransform{0.8, 0.3, 0, -0.2, 1.1, 0, 5, -7, 1},
       {0, 0, 0},
       {1, -1, 0},
       {0, 1, -1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto turned = TurnAndScaleTexture(row.current, row.normal, row.pivot, row.from, row.to);
    ASSERT_TRUE(turned.has_value()) << turned.error().message;
    ExpectNear(ComputeTextureCoordinates(row.pivot, row.normal, *turned),
               ComputeTextureCoordinates(row.pivot, row.normal, row.current), 1e-9);
    ExpectNear(ComputeTextureCoordinates(row.to, row.normal, *turned),
               ComputeTextureCoordinates(row.from, row.normal, row.current), 1e-9);
  }
  // A point on the pivot gives no direction.
  const P pivot{1, 1, 0};
  // The second pair ends 5 above the pivot along the normal, so its projection is the pivot itself
  // and the offset has length zero.
  for (const auto& [from, to] : std::vector<std::pair<P, P>>{{pivot, {2, 2, 0}}, {{2, 2, 0}, {1, 1, 5}}}) {
    const auto refused = TurnAndScaleTexture(std::nullopt, {0, 0, 1}, pivot, from, to);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, 2);
    EXPECT_EQ(refused.error().message, "texture pins must be distinct and not collinear");
  }
}

TEST(TexturePositioningTest, QuarterTurnsAndMirrorsActAboutTheCentreInTextureSpace) {
  const UvTransform skew{0.8, 0.3, 0, -0.2, 1.1, 0, 5, -7, 1};
  const cgmath::Point2<double> centre{0.3, -0.1};
  struct Row {
    const char* name;
    // Counted modulo four, so negative and large counts are allowed: 5 acts as 1 and -1 as 3.
    int turns;
    bool mirror_u;
    bool mirror_v;
    // Where the texture position centre + (1, 0) shows after the change, relative to the centre.
    cgmath::Point2<double> image_of_u;
  };
  // Mirroring comes before turning. In the last row (1, 0) is mirrored to (-1, 0) and then turned
  // to (0, -1); the other order would give (0, 1).
  const std::vector<Row> rows = {
      {"nothing", 0, false, false, {1, 0}},
      {"a quarter turn", 1, false, false, {0, 1}},
      {"five quarter turns are one", 5, false, false, {0, 1}},
      {"minus one is three", -1, false, false, {0, -1}},
      {"a half turn", 2, false, false, {-1, 0}},
      {"mirror u", 0, true, false, {-1, 0}},
      {"mirror v leaves u", 0, false, true, {1, 0}},
      {"mirror u, then a quarter turn", 1, true, false, {0, -1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const UvTransform changed = RotateOrFlipTexture(skew, centre, row.turns, row.mirror_u, row.mirror_v);
    // The point that showed the centre still shows it.
    const auto at_centre = PointForTextureCoordinates(centre, {0, 0, 0}, {0, 0, 1}, skew);
    ASSERT_TRUE(at_centre.has_value());
    ExpectNear(ComputeTextureCoordinates(*at_centre, {0, 0, 1}, changed), centre, 1e-9);
    // The point that showed centre + image_of_u now shows centre + (1, 0).
    const auto at_image = PointForTextureCoordinates(centre + row.image_of_u, {0, 0, 0}, {0, 0, 1}, skew);
    ASSERT_TRUE(at_image.has_value());
    ExpectNear(ComputeTextureCoordinates(*at_image, {0, 0, 1}, changed), centre + cgmath::Point2<double>{1, 0}, 1e-9);
  }
  // Both mirrors and a half turn undo each other exactly; so do four quarter turns.
  EXPECT_EQ(RotateOrFlipTexture(skew, centre, 2, true, true), skew);
  EXPECT_EQ(RotateOrFlipTexture(skew, centre, 4, false, false), skew);
  // Tolerance 0 asks for exact entries of 0, 1 and -1, which the cosine of a rounded pi / 2 (about
  // 6e-17) would not give. Here nullopt counts as the identity.
  ExpectPlacement(RotateOrFlipTexture(std::nullopt, {0, 0}, 1, false, false), {0, 1, 0, -1, 0, 0, 0, 0, 1}, 0);
}

}  // namespace model::detail::texture_positioning_test
