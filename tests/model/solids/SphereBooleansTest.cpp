// Booleans of triangulated spheres: closed results whose volumes agree with each other, in general and in
// degenerate placements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <expected>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "SolidScenes.h"
#include "model/Face.h"
#include "model/SolidBooleans.h"

namespace model {
namespace {

using test::Affine;
using test::P3;
using test::V3;

constexpr test::SphereSize kFineSphere{51, 100};   // 10,000 triangles
constexpr test::SphereSize kCoarseSphere{21, 50};  // 2,000 triangles

// The volumes of one boolean of each mode on the same pair, each run in an operation that is then abandoned, or
// the first refusal.
struct PairVolumes {
  double a = 0.0;
  double b = 0.0;
  double united = 0.0;
  double shared = 0.0;
  double difference = 0.0;
};

void ExpectSoundResult(const Group& result, int64_t euler) {
  const Entities contents = test::ContentsOf(result);
  EXPECT_TRUE(IsClosedSolid(contents));
  EXPECT_EQ(test::EulerCharacteristic(contents), euler);
}

// `union_euler` is V - E + F of the union: 3 for spheres that touch at one vertex, which the union then shares.
std::expected<PairVolumes, ModelError> MeasurePair(const test::SphereSize& mesh, const Affine& placement_b,
                                                   int64_t union_euler = 2) {
  test::SolidSceneBuilder scene;
  const Group a = scene.AddSphere(mesh, Affine());
  const Group b = scene.AddSphere(mesh, placement_b);
  Model model = scene.Build();
  const Entities root = model.GetRootEntities();
  PairVolumes volumes{test::VolumeOf(a), test::VolumeOf(b)};
  for (const SolidBooleanMode mode :
       {SolidBooleanMode::kUnion, SolidBooleanMode::kIntersect, SolidBooleanMode::kSubtract}) {
    auto operation = model.BeginOperation("Boolean");
    const std::vector<DrawingElement> pair{a, b};
    auto result = mode == SolidBooleanMode::kUnion ? UnionSolids(root, *operation, pair)
                                                   : IntersectOrSubtractSolids(root, *operation, a, b, mode);
    if (!result) {
      if (mode != SolidBooleanMode::kUnion && result.error().message == "the result would be empty") {
        operation->Abort();
        continue;
      }
      return std::unexpected(result.error());
    }
    test::ExpectValidModel(model);
    ExpectSoundResult(*result, mode == SolidBooleanMode::kUnion ? union_euler : 2);
    const double volume = test::VolumeOf(*result);
    (mode == SolidBooleanMode::kUnion       ? volumes.united
     : mode == SolidBooleanMode::kIntersect ? volumes.shared
                                            : volumes.difference) = volume;
    operation->Abort();
  }
  return volumes;
}

void ExpectVolumeIdentities(const PairVolumes& v) {
  const double scale = v.a + v.b;
  EXPECT_NEAR(v.united + v.shared, v.a + v.b, 1e-9 * scale);
  EXPECT_NEAR(v.difference, v.a - v.shared, 1e-9 * scale);
}

TEST(SphereBooleansTest, FineSpheresGiveTheExactKernelsVolumes) {
  auto volumes = MeasurePair(kFineSphere, test::Placement(0.3, 0.2, 0.1, {0.5, 0.3, 0.2}));
  ASSERT_TRUE(volumes.has_value()) << volumes.error().message;
  ExpectVolumeIdentities(*volumes);
  EXPECT_NEAR(volumes->united, 6.05540, 1e-4);
  EXPECT_NEAR(volumes->difference, 1.87334, 1e-4);
}

TEST(SphereBooleansTest, RandomPlacementsGiveClosedResultsOrRefusals) {
  std::mt19937_64 random(20261215);
  int refused = 0;
  for (int placement = 0; placement < 20; ++placement) {
    SCOPED_TRACE("placement " + std::to_string(placement));
    auto volumes = MeasurePair(kCoarseSphere, bench_fixtures::RandomRigidPlacement(random, 1.2));
    if (!volumes) {
      // A refusal changes nothing and says why; it is tolerated, a wrong result is not.
      EXPECT_EQ(volumes.error().code, ModelError::kGeometry) << volumes.error().message;
      ++refused;
      continue;
    }
    ExpectVolumeIdentities(*volumes);
  }
  EXPECT_LE(refused, 1);
}

TEST(SphereBooleansTest, DegeneratePlacementsNeverGiveWrongResults) {
  // Spheres that coincide, cross every ring chord of each other or touch cost far more than general placements, so
  // these run on a coarser mesh to keep the suite quick.
  constexpr test::SphereSize kSmallSphere{9, 16};
  const auto turned = [](const test::SphereSize& mesh) {
    return test::Placement(0, 0, 1.5 * 2 * std::numbers::pi / mesh.segments, {0, 0, 0});
  };
  struct Row {
    const char* name;
    test::SphereSize mesh;
    Affine placement;
    int64_t union_euler;
  };
  const Row rows[] = {
      {"an identical copy", kSmallSphere, Affine(), 2},
      {"a copy turned one and a half segments", kSmallSphere, turned(kSmallSphere), 2},
      {"touching pole to pole", kSmallSphere, Affine::Translation({0, 0, 2}), 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto volumes = MeasurePair(row.mesh, row.placement, row.union_euler);
    if (!volumes) {
      EXPECT_EQ(volumes.error().code, ModelError::kGeometry) << volumes.error().message;
      continue;
    }
    ExpectVolumeIdentities(*volumes);
  }
}

// The union of two spheres of `mesh`, in quads or triangles, placed as the far-union test places them with their
// contents around `offset`, left in its model.
std::expected<Group, std::string> UniteSpheresAround(Model& model, const V3& offset, const test::SphereSize& mesh,
                                                     bool quads) {
  const Affine placement_b = test::Placement(0.3, 0.2, 0.1, {0.5, 0.3, 0.2});
  ModelBuilder builder;
  std::vector<DrawingElement> pair;
  for (const Affine& placement : {Affine::Translation(offset), Affine::Translation(offset).Compose(placement_b)}) {
    const ComponentDefinition definition = builder.AddComponentDefinition("");
    test::SolidShapes shapes(builder, definition.GetEntities());
    const bench_fixtures::SphereMesh sphere = bench_fixtures::MakeSphereMesh(mesh.rings, mesh.segments, quads);
    for (const std::vector<uint32_t>& corners : sphere.faces) {
      std::vector<P3> loop;
      for (const uint32_t corner : corners) loop.push_back(placement.TransformPoint(sphere.points[corner]));
      shapes.AddFace({loop});
    }
    pair.push_back(builder.AddGroup(builder.RootEntities(), "", definition, Affine(), std::nullopt, false));
  }
  auto built = builder.Build();
  if (!built) return std::unexpected("the spheres do not build: " + built.error().message);
  model = std::move(*built);
  auto operation = model.BeginOperation("Union");
  auto united = UnionSolids(model.GetRootEntities(), *operation, pair);
  if (!united) return std::unexpected(united.error().message);
  if (!operation->Commit()) return std::unexpected("the union does not commit");
  return *united;
}

// A union far from the origin measures as the same union at the origin: neither its face split nor its volume
// loses the digits its distance from the origin takes. Two triangles of a sphere's quad lie in one plane, which
// far out their rounded normals and offsets no longer show.
TEST(SphereBooleansTest, AFarUnionMeasuresAsTheSameUnionAtTheOrigin) {
  const V3 far{99990, 0, 0};
  struct Row {
    const char* name;
    test::SphereSize mesh;
    bool quads;
  };
  const Row rows[] = {
      {"coarse quad spheres", kCoarseSphere, true},
      {"coarse triangulated spheres", kCoarseSphere, false},
      {"fine triangulated spheres", kFineSphere, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Model far_model;
    const std::expected<Group, std::string> far_union = UniteSpheresAround(far_model, far, row.mesh, row.quads);
    ASSERT_TRUE(far_union.has_value()) << far_union.error();
    Model near_model;
    const std::expected<Group, std::string> near_union = UniteSpheresAround(near_model, {}, row.mesh, row.quads);
    ASSERT_TRUE(near_union.has_value()) << near_union.error();
    ExpectSoundResult(*far_union, 2);
    ExpectSoundResult(*near_union, 2);
    const double far_volume = test::VolumeOf(*far_union);

    // The far union's own mesh moved to the origin; subtracting the offset is exact at these coordinates.
    const Entities contents = test::ContentsOf(*far_union);
    auto operation = far_model.BeginOperation("Move");
    const std::vector<Face> faces = contents.GetFaces();
    const std::vector<DrawingElement> elements(faces.begin(), faces.end());
    ASSERT_TRUE(contents.TransformEntities(*operation, elements, Affine::Translation(-far)).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
    ASSERT_LT(contents.GetBounds()->max.x, 2);
    const double moved_volume = test::VolumeOf(*far_union);

    EXPECT_NEAR(far_volume, moved_volume, 1e-12 * moved_volume);
    EXPECT_NEAR(far_volume, test::VolumeOf(*near_union), 2e-12 * moved_volume);
  }
}

}  // namespace
}  // namespace model
