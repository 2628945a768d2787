// Tests of sampling how a texture lies on one face and carrying it onto another face, seen through transformations.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "TextureExpectations.h"
#include "core/detail/TextureMapping.h"
#include "model/TextureTransforms.h"

namespace model::detail::texture_carry_test {

using P = cgmath::Point3<double>;
using V = cgmath::Vector3<double>;
using A = cgmath::Affine3<double>;
using Uv = cgmath::Point2<double>;

// A face's plane in its own context and the transformation from that context to the common space.
struct Side {
  P point;
  V normal;
  A to_common;
};

// The texture position a common-space point shows on a side's plane under a placement.
Uv PositionAt(const P& common, const Side& side, const std::optional<UvTransform>& placement) {
  return ComputeTextureCoordinates(side.to_common.Inverse()(common), side.normal, placement);
}

// The side seen from another context: the same plane in common space, its own coordinates through `to_common`.
Side SamePlaneThrough(const Side& side, const A& to_common) {
  const A back = to_common.Inverse();
  const P common = side.to_common(side.point);
  const V common_normal = side.to_common.TransformVector(side.normal);
  return {back(common), back.TransformVector(common_normal), to_common};
}

const UvTransform kSkew{0.8, 0.3, 0, -0.2, 1.1, 0, 5, -7, 1};
const UvTransform kPerspective{1, 0, 0.01, 0, 1, 0.02, 3, 4, 1};
const A kGroup = A::Translation({3, -1, 2}).Compose(A::Rotation({0, 0, 0}, {1, 2, 3}, 40));

TEST(TextureCarryTest, CarryingOntoTheSampledFaceGivesItsPlacementBack) {
  struct Row {
    const char* name;
    Side side;
    std::optional<UvTransform> placement;
  };
  const std::vector<Row> rows = {
      {"unset in the root", {{0, 0, 1}, {0, 0, 1}, A()}, std::nullopt},
      {"skewed on a wall in a group", {{2, 1, 0}, {1, 0, 0}, kGroup}, kSkew},
      {"perspective on a slanted face", {{1, 1, 1}, {1, -1, 2}, A::Rotation({1, 0, 0}, {0, 0, 1}, 75)}, kPerspective},
      {"scaled group", {{0, 0, 3}, {0, 0, -1}, A::Scaling(2, 2, 2)}, kSkew},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TextureSample sample = SampleTextureFrame(row.placement, row.side.point, row.side.normal, row.side.to_common);
    const auto carried = CarryTextureOntoFace(sample, row.side.point, row.side.normal, row.side.to_common);
    ASSERT_TRUE(carried.has_value()) << carried.error().message;
    const UvTransform expected = row.placement.value_or(kIdentityUvTransform);
    test::ExpectPlacement(*carried, expected, 1e-7);
  }
}

// The image runs on without a seam: every point of the common plane shows the same position through both faces.
TEST(TextureCarryTest, ACoplanarNeighbourContinuesTheImage) {
  const Side sampled{{0.5, 0.5, 1}, {0, 0, 1}, A::Rotation({1, 2, 0}, {1, 1, 0}, 30)};
  struct Row {
    const char* name;
    A target_to_common;
    std::optional<UvTransform> placement;
  };
  const std::vector<Row> rows = {
      {"same context, unset", sampled.to_common, std::nullopt},
      {"another group, skewed", kGroup, kSkew},
      {"the root, perspective", A(), kPerspective},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Side target = SamePlaneThrough(sampled, row.target_to_common);
    const TextureSample sample = SampleTextureFrame(row.placement, sampled.point, sampled.normal, sampled.to_common);
    const auto carried = CarryTextureOntoFace(sample, target.point, target.normal, target.to_common);
    ASSERT_TRUE(carried.has_value()) << carried.error().message;
    for (const P& own : {P{0.5, 0.5, 1}, P{-2, 3, 1}, P{4, 0.1, 1}}) {
      const P common = sampled.to_common(own);
      test::ExpectNearUv(PositionAt(common, target, *carried), PositionAt(common, sampled, row.placement), 1e-9);
    }
  }
}

// The image folds over the common edge: points on it show the same position on both faces, and the fold keeps
// lengths, so two points of the target are as far apart in the texture as in space.
TEST(TextureCarryTest, AFaceAtAnAngleFoldsTheImageOverTheCommonEdge) {
  const Side floor{{0, 0, 0}, {0, 0, 1}, A()};
  struct Row {
    const char* name;
    Side target;  // shares the y axis with the floor
    std::vector<P> on_target;
  };
  const std::vector<Row> rows = {
      {"a wall facing -x", {{0, 0, 0}, {-1, 0, 0}, A()}, {{0, 0, 1}, {0, 2, 3}}},
      {"a wall facing +x in a group", SamePlaneThrough({{0, 0, 0}, {1, 0, 0}, A()}, kGroup), {{0, 1, 2}, {0, -1, 0.5}}},
      {"a slope of 45 degrees", {{0, 0, 0}, {1, 0, 1}, A()}, {{-1, 0, 1}, {-2, 3, 2}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TextureSample sample = SampleTextureFrame(std::nullopt, floor.point, floor.normal, floor.to_common);
    const auto carried = CarryTextureOntoFace(sample, row.target.point, row.target.normal, row.target.to_common);
    ASSERT_TRUE(carried.has_value()) << carried.error().message;
    for (const P& edge : {P{0, 0, 0}, P{0, 1.5, 0}, P{0, -4, 0}}) {
      test::ExpectNearUv(PositionAt(edge, row.target, *carried), PositionAt(edge, floor, std::nullopt), 1e-9);
    }
    const Uv a = PositionAt(row.on_target[0], row.target, *carried);
    const Uv b = PositionAt(row.on_target[1], row.target, *carried);
    EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), cgmath::Distance(row.on_target[0], row.on_target[1]), 1e-9);
  }
}

TEST(TextureCarryTest, AParallelFaceFacingTheOtherWayTakesTheImageWithoutTurning) {
  const Side floor{{0, 0, 0}, {0, 0, 1}, A()};
  const Side ceiling{{0, 0, 3}, {0, 0, -1}, A()};
  const TextureSample sample = SampleTextureFrame(kSkew, floor.point, floor.normal, floor.to_common);
  const auto carried = CarryTextureOntoFace(sample, ceiling.point, ceiling.normal, ceiling.to_common);
  ASSERT_TRUE(carried.has_value()) << carried.error().message;
  for (const P& below : {P{0, 0, 0}, P{1, 2, 0}, P{-3, 0.5, 0}}) {
    test::ExpectNearUv(PositionAt(below + V{0, 0, 3}, ceiling, *carried), PositionAt(below, floor, kSkew), 1e-9);
  }
}

TEST(TextureCarryTest, UnusableTargetsAreRefused) {
  const TextureSample sample = SampleTextureFrame(kSkew, {0, 0, 0}, {0, 0, 1}, A());
  TextureSample flat_sample = sample;
  flat_sample.normal = {0, 0, 0};
  struct Row {
    const char* name;
    const TextureSample* sample;
    Side target;
    const char* message;
  };
  const std::vector<Row> rows = {
      {"a wall flattened to a line", &sample, {{0, 0, 0}, {1, 0, 0}, A::Scaling(1, 1, 0)}, "the face is degenerate"},
      {"a sample without a normal", &flat_sample, {{0, 0, 0}, {0, 0, 1}, A()}, "the face is degenerate"},
      {"a floor seen through a transformation that cannot be inverted",
       &sample,
       {{0, 0, 0}, {0, 0, 1}, A::Scaling(1, 1, 0)},
       "the texture can't be carried onto the face"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto carried = CarryTextureOntoFace(*row.sample, row.target.point, row.target.normal, row.target.to_common);
    ASSERT_FALSE(carried.has_value());
    EXPECT_EQ(carried.error().code, 2);
    EXPECT_EQ(carried.error().message, row.message);
  }
}

}  // namespace model::detail::texture_carry_test
