// Tests of sweeping a face along a path: the solids it builds, how it meets the faces around it, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "model/Vertex.h"
#include "solids/SweepFixtures.h"

namespace model {
namespace sweep_test {

using test::ExpectValidModel;
using test::P3;
using test::Square;
using test::V3;
using test::pushpull::BuildMesh;
using test::pushpull::FaceWithCorners;
using test::pushpull::IsClosedOriented;
using test::pushpull::MeshSpec;
using test::sweep::EnclosedVolume;
using test::sweep::ExpectSweepRefused;
using test::sweep::FreeFace;
using test::sweep::Path;
using test::sweep::RegularPolygon;
using test::sweep::SweepCommitted;

Face OnlyFace(const Model& model) {
  return model.GetRootEntities().GetFaces().front();
}

struct SolidCase {
  const char* name;
  Path path;
  size_t faces;
  double volume;
};

TEST(Sweep, FreeProfileBuildsAClosedSolid) {
  const std::vector<SolidCase> cases = {
      {"straight up", {{0.5, 0.5, 0}, {0.5, 0.5, 2}}, 6, 2.0},
      {"straight down, the profile turned first", {{0.5, 0.5, 0}, {0.5, 0.5, -2}}, 6, 2.0},
      {"a right-angle corner, mitred", {{0.5, 0.5, 0}, {0.5, 0.5, 2}, {2.5, 0.5, 2}}, 10, 4.0},
      {"two corners", {{0.5, 0.5, 0}, {0.5, 0.5, 2}, {2.5, 0.5, 2}, {2.5, 2.5, 2}}, 14, 6.0},
  };
  for (const SolidCase& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = FreeFace({Square(0, 0, 1)});
    const Face profile = OnlyFace(model);
    auto preview = profile.PrepareSweep(c.path);
    ASSERT_TRUE(preview.has_value()) << preview.error().message;
    ASSERT_TRUE(SweepCommitted(model, profile, c.path).has_value());
    ExpectValidModel(model);
    EXPECT_FALSE(profile.IsValid());
    EXPECT_EQ(model.GetRootEntities().GetFaces().size(), c.faces);
    EXPECT_EQ(preview->size(), c.faces);
    EXPECT_TRUE(IsClosedOriented(model));
    EXPECT_NEAR(EnclosedVolume(model), c.volume, 1e-9);
  }
}

TEST(Sweep, RevolveAboutAnEdgeOfTheProfileClosesExactly) {
  // A unit square standing on the z axis, turned once around it along a 24-sided path.
  Model model = FreeFace({{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}});
  constexpr int kSegments = 24;
  Path path = RegularPolygon(kSegments, 0.5);
  path.push_back(path.front());
  ASSERT_TRUE(SweepCommitted(model, OnlyFace(model), path).has_value());
  ExpectValidModel(model);
  // The edge on the axis sweeps nothing, the top and bottom edges sweep triangles: no caps, no seam.
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 3u * kSegments);
  EXPECT_EQ(model.GetRootEntities().GetVertices().size(), 2u + 2u * kSegments);
  EXPECT_TRUE(IsClosedOriented(model));
  EXPECT_NEAR(EnclosedVolume(model), kSegments / 2.0 * std::sin(2 * std::numbers::pi / kSegments), 1e-9);
}

// A 3 × 3 × 1 box whose top face holds the unit square (1..2, 1..2) as a separate face, the profile.
MeshSpec BoxWithTopSquare() {
  MeshSpec spec{test::pushpull::BoxCorners(0, 0, 0, 3, 3, 1), {}};
  for (const P3& p : Square(1, 1, 1, 1)) spec.points.push_back(p);
  spec.faces = {
      {{0, 3, 2, 1}},  {{4, 5, 6, 7}, {8, 11, 10, 9}}, {{0, 1, 5, 4}}, {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}},
      {{8, 9, 10, 11}}};
  return spec;
}

TEST(Sweep, AttachedProfileCutsIntoItsObject) {
  struct CutCase {
    const char* name;
    double depth;
    size_t faces;
  };
  const std::vector<CutCase> cases = {
      // Through to the bottom: the end cap opens the bottom face, a hole through the box.
      {"a hole through", 1.0, 10},
      // Halfway: no face lies on the end plane, the end cap stays as the pocket's floor.
      {"a pocket", 0.5, 11},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = BuildMesh(BoxWithTopSquare());
    const Face profile = FaceWithCorners(model, Square(1, 1, 1, 1));
    ASSERT_TRUE(SweepCommitted(model, profile, {{1.5, 1.5, 1}, {1.5, 1.5, 1 - c.depth}}).has_value());
    ExpectValidModel(model);
    EXPECT_EQ(model.GetRootEntities().GetFaces().size(), c.faces);
    EXPECT_TRUE(IsClosedOriented(model));
    EXPECT_NEAR(EnclosedVolume(model), 9.0 - c.depth, 1e-9);
  }
}

TEST(Sweep, PathOnAGroundTrimsTheGroundUnderTheSolid) {
  // Two ground faces meeting along x = 2, and a free unit square standing across that line at y = 1.
  Model model = BuildMesh({{{0, 0, 0},
                            {2, 0, 0},
                            {2, 4, 0},
                            {0, 4, 0},
                            {4, 0, 0},
                            {4, 4, 0},
                            {1.5, 1, 0},
                            {2.5, 1, 0},
                            {2.5, 1, 1},
                            {1.5, 1, 1}},
                           {{{0, 1, 2, 3}}, {{1, 4, 5, 2}}, {{6, 7, 8, 9}}}});
  const Face profile = FaceWithCorners(model, {{1.5, 1, 0}, {2.5, 1, 0}, {2.5, 1, 1}, {1.5, 1, 1}});
  ASSERT_TRUE(SweepCommitted(model, profile, {{2, 1, 0}, {2, 3, 0}}).has_value());
  ExpectValidModel(model);
  double ground = 0.0;
  size_t ground_faces = 0;
  for (const Face& face : model.GetRootEntities().GetFaces()) {
    const auto loops = face.LoopPolygons(cgmath::Affine3<double>());
    const std::optional<cgmath::Vector3<double>> normal = face.GetNormal();
    if (normal && normal->z > 0.5 && loops.front().front().z == 0.0) {
      ground += face.GetArea(cgmath::Affine3<double>());
      ++ground_faces;
    }
  }
  // The 1 × 2 footprint is cut out of both ground faces; the solid's six faces stand in it.
  EXPECT_EQ(ground_faces, 2u);
  EXPECT_NEAR(ground, 14.0, 1e-9);
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 8u);
}

TEST(Sweep, FaceFillingAHoleIsDeletedWithTheProfile) {
  // A 3 m square with a 1 m hole, and a separate face filling the hole: the filling does not attach the profile.
  Model model = BuildMesh({{{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                           {{{0, 1, 2, 3}, {4, 7, 6, 5}}, {{4, 5, 6, 7}}}});
  const Face profile = FaceWithCorners(model, Square(0, 0, 3));
  ASSERT_TRUE(SweepCommitted(model, profile, {{1.5, 1.5, 0}, {1.5, 1.5, 1}}).has_value());
  ExpectValidModel(model);
  // A tube: two caps with holes, four outer walls and four inner ones.
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 10u);
  EXPECT_TRUE(IsClosedOriented(model));
  EXPECT_NEAR(EnclosedVolume(model), 8.0, 1e-9);
}

TEST(Sweep, ProfileWithANonmanifoldEdgeIsRefused) {
  // Two fins stand on the same edge of the square.
  Model model = BuildMesh({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {0, 0, 1}, {1, 0, -1}, {0, 0, -1}},
                           {{{0, 1, 2, 3}}, {{1, 0, 5, 4}}, {{0, 1, 6, 7}}}});
  ExpectSweepRefused(model, FaceWithCorners(model, Square(0, 0, 1)), {{0.5, 0.5, 0}, {0.5, 0.5, 1}},
                     "The profile already has a nonmanifold boundary.");
}

TEST(Sweep, RefusalsLeaveTheModelAsItWas) {
  struct RefusalCase {
    const char* name;
    Path path;
    std::string message;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Path too_long;
  for (int i = 0; i < 4097; ++i) too_long.push_back({0.5, 0.5, static_cast<double>(i)});
  const std::vector<RefusalCase> cases = {
      {"one point", {{0.5, 0.5, 0}}, "Choose a connected path with 1 to 4095 segments."},
      {"4097 points", too_long, "Choose a connected path with 1 to 4095 segments."},
      {"a point not finite", {{0.5, 0.5, 0}, {0.5, nan, 1}}, "Path coordinates must be finite."},
      {"a repeated point", {{0.5, 0.5, 0}, {0.5, 0.5, 0}, {0.5, 0.5, 1}}, "Path contains a zero-length segment."},
      {"a path along the profile's plane",
       {{0.5, 0.5, 0}, {2.5, 0.5, 0}},
       "The starting path edge is parallel to the profile plane."},
      {"a closed path of two segments",
       {{0.5, 0.5, 0}, {0.5, 0.5, 1}, {0.5, 0.5, 0}},
       "A closed path needs at least three segments."},
      {"a path turning back", {{0.5, 0.5, 0}, {0.5, 0.5, 1}, {0.5, 0.5, 0.5}}, "Path reverses direction."},
      {"a bend tighter than the profile",
       {{0.5, 0.5, 0}, {0.5, 0.5, 0.2}, {2.5, 0.5, 0.2}},
       "Profile crosses the inside of this bend or the rotation axis."},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = FreeFace({Square(0, 0, 1)});
    ExpectSweepRefused(model, OnlyFace(model), c.path, c.message);
  }
}

TEST(Sweep, PathIntoExistingGeometryIsRefused) {
  // A free square under a box: sweeping up runs into the box's bottom face.
  MeshSpec spec{test::pushpull::BoxCorners(0, 0, 2, 1, 1, 3), test::pushpull::BoxFaces()};
  for (const P3& p : Square(0.25, 0.25, 0.5)) spec.points.push_back(p);
  spec.faces.push_back({{8, 9, 10, 11}});
  Model model = BuildMesh(spec);
  const Face profile = FaceWithCorners(model, Square(0.25, 0.25, 0.5));
  ExpectSweepRefused(model, profile, {{0.5, 0.5, 0}, {0.5, 0.5, 4}},
                     "Sweep would intersect existing geometry. Choose a path with a clear exit.");
  // Stopping short of the box is clear.
  ASSERT_TRUE(SweepCommitted(model, profile, {{0.5, 0.5, 0}, {0.5, 0.5, 1}}).has_value());
  ExpectValidModel(model);
}

// A 0.2 m square profile standing across the start of each path.
Model SmallProfileAcross(const P3& start, const V3& direction) {
  const V3 across = std::abs(direction.z) > 0.5 ? V3{1, 0, 0} : V3{0, 0, 1};
  const V3 side = cgmath::Normalized(cgmath::Cross(direction, across));
  const V3 up = cgmath::Cross(side, cgmath::Normalized(direction));
  std::vector<P3> corners;
  for (const auto& [a, b] : std::vector<std::pair<double, double>>{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
    corners.push_back(start + side * (0.1 * a) + up * (0.1 * b));
  }
  return FreeFace({corners});
}

TEST(Sweep, PathThroughItsOwnSweptShapeIsRefused) {
  struct CrossingCase {
    const char* name;
    Path path;
  };
  const std::vector<CrossingCase> cases = {
      {"the last leg crosses the second", {{0, 0, 0}, {0, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1}, {1, -1, 1}}},
      {"a closed figure eight", {{0, 0, 0}, {2, 1, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
      {"the end cap lands on an earlier leg", {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0.5, 1, 1}, {0.5, 0, 1}}},
      {"legs side by side, sharing a face", {{0, 0, 0}, {0, 0, 1}, {2, 0, 1}, {2, 0.2, 1}, {0, 0.2, 1}}},
  };
  const std::string message = "Sweep would cross itself. Choose a path that keeps clear of its own swept shape.";
  for (const CrossingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = SmallProfileAcross(c.path[0], c.path[1] - c.path[0]);
    auto preview = OnlyFace(model).PrepareSweep(c.path);
    ASSERT_FALSE(preview.has_value());
    EXPECT_EQ(preview.error().message, message);
    ExpectSweepRefused(model, OnlyFace(model), c.path, message);
  }
}

TEST(Sweep, PathComingBackBesideItselfBuildsASolid) {
  const std::vector<SolidCase> cases = {
      // Two legs 1 m apart, a 0.2 m profile: legs 1 and 3 never meet.
      {"an open U", {{0, 0, 0}, {0, 0, 1}, {2, 0, 1}, {2, 1, 1}, {0, 1, 1}}, 18, 0.04 * 6.0},
      {"a closed square ring", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, 16, 0.04 * 8.0},
  };
  for (const SolidCase& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = SmallProfileAcross(c.path[0], c.path[1] - c.path[0]);
    ASSERT_TRUE(SweepCommitted(model, OnlyFace(model), c.path).has_value());
    ExpectValidModel(model);
    EXPECT_EQ(model.GetRootEntities().GetFaces().size(), c.faces);
    EXPECT_TRUE(IsClosedOriented(model));
    EXPECT_NEAR(std::abs(EnclosedVolume(model)), c.volume, 1e-9);
  }
}

// Paths whose mitres and slides divide by nearly nothing: a bend that almost turns back, a leg barely longer than the
// path tolerance, a bend of a hair. Each is refused with the model unchanged or leaves only finite positions.
TEST(Sweep, NearlyDegeneratePathsRefuseOrLeaveFinitePositions) {
  const double back = std::sqrt(1 - 0.9999989 * 0.9999989);
  const std::vector<std::pair<const char*, Path>> cases = {
      {"a bend almost turning back", {{0.5, 0.5, 0}, {0.5, 0.5, 10}, {0.5 + 10 * back, 0.5, 10 - 10 * 0.9999989}}},
      {"a leg just over the path tolerance", {{0.5, 0.5, 0}, {0.5, 0.5, 1}, {0.5 + 1.1e-8, 0.5, 1}, {2.5, 0.5, 1}}},
      {"a bend of a hair", {{0.5, 0.5, 0}, {0.5, 0.5, 1}, {0.5 + 1e-9, 0.5, 2}}},
      {"a path start barely off the profile's plane", {{0.5, 0.5, 0}, {1e3, 0.5, 2e-5}}},
  };
  for (const auto& [name, path] : cases) {
    SCOPED_TRACE(name);
    Model model = FreeFace({Square(0, 0, 1)});
    const test::StateSnapshot before = test::Snapshot(*model.GetState());
    if (!SweepCommitted(model, OnlyFace(model), path)) {
      EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
    }
    for (const Vertex& vertex : model.GetRootEntities().GetVertices()) {
      EXPECT_TRUE(cgmath::IsFinite(vertex.GetPosition())) << vertex.GetId().GetValue();
    }
    ExpectValidModel(model);
  }
}

TEST(Sweep, SideFaceLimitCountsProfileEdgesTimesSections) {
  struct LimitCase {
    int edges;
    int segments;
    bool within;
  };
  // A path that turns back at once: within the limit the planner gets as far as the turn.
  const auto path_of = [](int segments) {
    Path path{{0, 0, 0}, {0, 0, 1}};
    for (int i = 1; i < segments; ++i) path.push_back({0, 0, 1 - 0.001 * i});
    return path;
  };
  for (const LimitCase& c :
       std::vector<LimitCase>{{1000, 99, true}, {1000, 100, false}, {1001, 98, true}, {1001, 99, false}}) {
    SCOPED_TRACE(testing::Message() << c.edges << " edges, " << c.segments << " segments");
    Model model = FreeFace({RegularPolygon(c.edges, 1.0)});
    ExpectSweepRefused(model, OnlyFace(model), path_of(c.segments),
                       c.within ? "Path reverses direction." : "This sweep exceeds the 100,000 side-face limit.");
  }
}

TEST(Sweep, NeedsALiveProfileAndTheActiveOperation) {
  Model model = FreeFace({Square(0, 0, 1)});
  const Face profile = OnlyFace(model);
  const Path up{{0.5, 0.5, 0}, {0.5, 0.5, 1}};
  {
    auto operation = model.BeginOperation("Sweep");
    ASSERT_TRUE(operation.has_value());
    operation->Abort();
    auto outside = profile.Sweep(*operation, {});
    ASSERT_FALSE(outside.has_value());
    EXPECT_EQ(outside.error().code, ModelError::kInvalidState);
    EXPECT_EQ(outside.error().message, "Sweep requires the active model operation.");
  }
  ASSERT_TRUE(SweepCommitted(model, profile, up).has_value());
  auto gone = profile.PrepareSweep(up);
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error().message, "Sweep requires a live profile face.");
}

}  // namespace sweep_test
}  // namespace model
