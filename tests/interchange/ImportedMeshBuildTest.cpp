// Faces rebuilt from the meshes of one batch: welding, cleanup with counting, splitting, soft edges from normals.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "StoppedAfter.h"
#include "TestScene.h"
#include "detail/ImportedMeshBuild.h"
#include "model/StopCheck.h"

namespace interchange::detail {
namespace {

using test::TestMesh;
using test::TestScene;
using Edge = std::pair<uint32_t, uint32_t>;

ImportedMesh Build(const TestScene& scene, std::vector<uint32_t> meshes, bool fallback = false,
                   bool use_file_normals = true, bool merge = false) {
  MeshBuildWorkspace workspace{.scene = &scene.Get(), .materials = {}, .use_file_normals = use_file_normals};
  ImportedMesh result;
  EXPECT_TRUE(BuildImportedMesh(workspace, {.definition = std::nullopt, .meshes = std::move(meshes), .transform = {}},
                                merge, fallback, result));
  return result;
}

size_t CountPair(const std::vector<Edge>& edges, uint32_t a, uint32_t b) {
  return std::ranges::count_if(
      edges, [&](const Edge& e) { return (e.first == a && e.second == b) || (e.first == b && e.second == a); });
}

TEST(ImportedMeshBuild, AStopWhileALargeFaceIsSplitFailsTheBuild) {
  // A comb of 3,000 teeth, one unit wide and nine high, as one face: splitting it takes long.
  std::vector<aiVector3D> positions{{0, 0, 0}, {5999, 0, 0}};
  for (int k = 2999; k >= 0; --k) {
    positions.insert(positions.end(), {{2.0f * k + 1, 10, 0}, {2.0f * k, 10, 0}});
    if (k > 0) positions.insert(positions.end(), {{2.0f * k, 1, 0}, {2.0f * k - 1, 1, 0}});
  }
  std::vector<unsigned> face(positions.size());
  for (unsigned i = 0; i < face.size(); ++i) face[i] = i;
  TestScene scene;
  scene.AddMesh({.name = "comb", .positions = positions, .normals = {}, .faces = {face}, .material = 0});
  MeshBuildWorkspace workspace{.scene = &scene.Get(), .materials = {}, .use_file_normals = true};
  ImportedMesh result;

  const auto built = model::test::CallStoppedAfter(std::chrono::milliseconds(20), [&] {
    return BuildImportedMesh(workspace, {.definition = std::nullopt, .meshes = {0}, .transform = {}}, false,
                             /*fallback=*/true, result);
  });
  ASSERT_FALSE(built.has_value()) << "split before its stop: give the comb more teeth";
  EXPECT_EQ(built.error(), model::StoppedError());
}

struct CleanupCase {
  std::string name;
  std::vector<aiVector3D> positions;
  std::vector<unsigned> face;
  size_t corners;  // of the one polygon kept; 0 when none is
  uint64_t dropped;
};

TEST(ImportedMeshBuild, CleansCornersAndCountsFacesWithoutArea) {
  const float h = 1.6e-9f;  // area about 4e-10 times the perimeter
  const std::vector<CleanupCase> cases = {
      {"quad closing onto its first corner", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, {0, 1, 2, 3}, 3, 0},
      {"triangle with two coincident corners", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {0, 1, 2}, 0, 1},
      {"index equal to the vertex count ignored", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 3, 2}, 3, 0},
      {"every index out of range", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {3, 4, 5}, 0, 1},
      {"fewer than three indices, not counted", {{0, 0, 0}, {1, 0, 0}}, {0, 1}, 0, 0},
      {"sliver", {{0, 0, 0}, {1, 0, 0}, {0.5f, h, 0}}, {0, 1, 2}, 0, 1},
      {"consecutive corners 1e-10 apart collapse",
       {{0, 0, 0}, {1, 0, 0}, {1, 1e-10f, 0}, {1, 1, 0}},
       {0, 1, 2, 3},
       3,
       0},
      {"collinear corners", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, 0, 1},
      {"NaN corner", {{0, 0, 0}, {1, 0, 0}, {NAN, 1, 0}}, {0, 1, 2}, 0, 1},
  };
  for (const CleanupCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestScene scene;
    scene.AddMesh({.name = "m", .positions = c.positions, .normals = {}, .faces = {c.face}, .material = 0});
    const ImportedMesh mesh = Build(scene, {0});
    EXPECT_EQ(mesh.dropped_polygons, c.dropped);
    ASSERT_EQ(mesh.polygons.size(), c.corners == 0 ? 0u : 1u);
    if (c.corners > 0) {
      EXPECT_EQ(mesh.polygons[0].indices.size(), c.corners);
    }
    EXPECT_EQ(mesh.softening.size(), mesh.polygons.size());
  }
}

TEST(ImportedMeshBuild, WeldsExactPositionsWithinOneBatchOnly) {
  TestScene scene;
  // Meshes 0 and 1 share the corner at the origin (as -0 in mesh 1); mesh 2 has corners 1e-10 from mesh 0's.
  scene.AddMesh({.name = "a", .positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, .normals = {}, .faces = {{0, 1, 2}}});
  scene.AddMesh(
      {.name = "b", .positions = {{-0.0f, -0.0f, 0}, {0, -1, 0}, {-1, 0, 0}}, .normals = {}, .faces = {{0, 1, 2}}});
  scene.AddMesh({.name = "c",
                 .positions = {{1e-10f, 0, 0}, {1, 1e-10f, 0}, {0, 1, 1e-10f}},
                 .normals = {},
                 .faces = {{0, 1, 2}}});
  EXPECT_EQ(Build(scene, {0, 1}).points.size(), 5u);
  EXPECT_EQ(Build(scene, {0, 2}).points.size(), 6u);
  // A later batch starts over: its points are numbered from zero again.
  const ImportedMesh second = Build(scene, {1});
  EXPECT_EQ(second.points.size(), 3u);
}

TEST(ImportedMeshBuild, SplitsBentFacesAndEveryLargeFaceInFallback) {
  // A flat, concave hexagon (an arrow head) and a quad with one corner lifted.
  const std::vector<aiVector3D> hexagon = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}, {-1, 2, 0}};
  TestScene scene;
  scene.AddMesh({.name = "hex", .positions = hexagon, .normals = {}, .faces = {{0, 1, 2, 3, 4, 5}}});
  scene.AddMesh({.name = "bent",
                 .positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5f}, {0, 1, 0}},
                 .normals = {},
                 .faces = {{0, 1, 2, 3}}});

  const ImportedMesh normal = Build(scene, {0});
  ASSERT_EQ(normal.polygons.size(), 1u);
  EXPECT_EQ(normal.polygons[0].indices.size(), 6u);
  EXPECT_TRUE(normal.soft_edges.empty());

  const ImportedMesh fallback = Build(scene, {0}, true);
  ASSERT_EQ(fallback.polygons.size(), 4u);
  ASSERT_EQ(fallback.soft_edges.size(), 6u);
  for (const Edge& diagonal : fallback.soft_edges) {
    EXPECT_EQ(CountPair(fallback.soft_edges, diagonal.first, diagonal.second), 2u);
    const uint32_t gap = (diagonal.first + 6 - diagonal.second) % 6;
    EXPECT_TRUE(gap != 1 && gap != 5) << "a side of the hexagon is no diagonal";
  }
  EXPECT_EQ(fallback.softening, std::vector<uint8_t>(4, 1));

  const ImportedMesh bent = Build(scene, {1});
  ASSERT_EQ(bent.polygons.size(), 2u);
  ASSERT_EQ(bent.soft_edges.size(), 2u);
  EXPECT_EQ(CountPair(bent.soft_edges, bent.soft_edges[0].first, bent.soft_edges[0].second), 2u);
  for (const model::MeshPolygon& triangle : bent.polygons) {
    // Both halves keep the quad's facing (+Z up to the tilt).
    const auto& p = bent.points;
    const auto n =
        cgmath::Cross(p[triangle.indices[1]] - p[triangle.indices[0]], p[triangle.indices[2]] - p[triangle.indices[0]]);
    EXPECT_GT(n.z, 0.0);
  }
}

// Faces are cleaned in parts side by side: a mesh of several parts' worth of separate unit squares along x, every
// fifth bent and every seventh without area, comes out in the file's order with every face accounted for.
TEST(ImportedMeshBuild, AMeshOfManyPartsKeepsTheFilesOrder) {
  constexpr unsigned kFaces = 40'000;
  TestMesh mesh{.name = "strip", .positions = {}, .normals = {}, .faces = {}, .material = 0};
  size_t bent = 0;
  size_t empty = 0;
  for (unsigned i = 0; i < kFaces; ++i) {
    const auto x = static_cast<float>(2 * i);
    const float lift = i % 5 == 0 ? 0.5f : 0.0f;
    const auto first = static_cast<unsigned>(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, lift}, {x, 1, 0}});
    if (i % 7 == 0) {
      mesh.faces.push_back({first, first, first + 1});
      ++empty;
    } else {
      mesh.faces.push_back({first, first + 1, first + 2, first + 3});
      bent += i % 5 == 0 ? 1 : 0;
    }
  }
  TestScene scene;
  scene.AddMesh(mesh);
  const ImportedMesh built = Build(scene, {0});

  EXPECT_EQ(built.dropped_polygons, empty);
  ASSERT_EQ(built.polygons.size(), kFaces - empty + bent);
  EXPECT_EQ(built.softening.size(), built.polygons.size());
  EXPECT_EQ(built.soft_edges.size(), 2 * bent);
  // Each polygon lies within one square, and the squares follow one another along x.
  double previous = -1.0;
  for (const model::MeshPolygon& polygon : built.polygons) {
    const double square = std::floor(built.points[polygon.indices[0]].x / 2.0);
    for (const uint32_t point : polygon.indices) EXPECT_EQ(std::floor(built.points[point].x / 2.0), square);
    EXPECT_GE(square, previous);
    previous = square;
  }
  EXPECT_EQ(previous, kFaces - 1.0);
}

// Two triangles over the diagonal of a unit square, each with vertices of its own (welded to points 0 to 3, the
// diagonal being points 0 and 2), optionally with a third face on that diagonal.
TestMesh Hinge(bool with_normals, bool agree, bool third_face) {
  TestMesh mesh{.name = "hinge",
                .positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0.5f, 0.5f, 1}},
                .normals = {},
                .faces = {{0, 1, 2}, {4, 5, 3}},
                .material = 0};
  if (third_face) mesh.faces.push_back({0, 2, 6});
  if (with_normals) {
    const aiVector3D up(0, 0, 2);  // not of unit length: read as the direction
    mesh.normals.assign(mesh.positions.size(), up);
    if (!agree) mesh.normals[4] = aiVector3D(1, 0, 1);
  }
  return mesh;
}

TEST(ImportedMeshBuild, SoftEdgesFollowTheFileNormals) {
  struct Case {
    std::string name;
    TestMesh mesh;
    bool use_file_normals;
    bool diagonal_soft;
    uint8_t flag;
  };
  const std::vector<Case> cases = {
      {"equal normals on both sides", Hinge(true, true, false), true, true, 0},
      {"normals that differ at one end", Hinge(true, false, false), true, false, 0},
      {"an edge of three faces", Hinge(true, true, true), true, false, 0},
      {"no normals: softened by angle", Hinge(false, true, false), true, false, 1},
      {"normals ignored (STL)", Hinge(true, true, false), false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestScene scene;
    scene.AddMesh(c.mesh);
    const ImportedMesh mesh = Build(scene, {0}, false, c.use_file_normals);
    // Corner 0 and corner 2 of the square are points 0 and 2.
    EXPECT_EQ(CountPair(mesh.soft_edges, 0, 2), c.diagonal_soft ? 1u : 0u);
    EXPECT_EQ(mesh.softening, std::vector<uint8_t>(mesh.polygons.size(), c.flag));
  }
}

TEST(ImportedMeshBuild, AMeshWithoutNormalsNeverMakesTheEdgesItTouchesSoft) {
  TestScene scene;
  TestMesh with = Hinge(true, true, false);
  with.faces = {{0, 1, 2}};
  TestMesh without = Hinge(false, true, false);
  without.faces = {{4, 5, 3}};
  scene.AddMesh(with);
  scene.AddMesh(without);
  const ImportedMesh mesh = Build(scene, {0, 1});
  EXPECT_TRUE(mesh.soft_edges.empty());
  EXPECT_EQ(mesh.softening, (std::vector<uint8_t>{0, 1}));
}

// The points are numbered in the order the faces first name their vertices, not in the vertices' order, and a
// position met again, in the same mesh or a later one of the batch, -0 or +0, is the point it was.
TEST(ImportedMeshBuild, PointsAreNumberedInTheOrderTheFacesFirstNameThem) {
  TestScene scene;
  scene.AddMesh({.name = "first",
                 .positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-0.0f, 1, 0}, {7, 7, 7}},
                 .normals = {},
                 .faces = {{3, 1, 2}, {4, 0, 1}}});
  scene.AddMesh(
      {.name = "second", .positions = {{0, 0, 1}, {1, 1, 0}, {0, 0, -0.0f}}, .normals = {}, .faces = {{0, 2, 1}}});
  const ImportedMesh mesh = Build(scene, {0, 1});
  using Point = cgmath::Point3<double>;
  EXPECT_EQ(mesh.points, (std::vector<Point>{{0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 1}}));
  ASSERT_EQ(mesh.polygons.size(), 3u);
  EXPECT_EQ(mesh.polygons[0].indices, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(mesh.polygons[1].indices, (std::vector<uint32_t>{0, 3, 1}));
  EXPECT_EQ(mesh.polygons[2].indices, (std::vector<uint32_t>{4, 3, 2}));
}

// A mesh large enough to be named and welded side by side in ranges numbers its points as one pass over the faces
// would: in the order the faces first name a vertex, three vertices (one at -0 where the others are at +0) sharing
// each position of a 200 by 150 grid, the faces taking the grid's triangles and the copies in scrambled order.
TEST(ImportedMeshBuild, ALargeMeshIsNumberedAsOnePassOverItsFacesWould) {
  constexpr unsigned kColumns = 200;
  constexpr unsigned kRows = 150;
  constexpr unsigned kGrid = kColumns * kRows;
  constexpr unsigned kFaces = 120'000;
  TestMesh mesh{.name = "scrambled", .positions = {}, .normals = {}, .faces = {}, .material = 0};
  for (unsigned copy = 0; copy < 3; ++copy) {
    for (unsigned k = 0; k < kGrid; ++k) {
      const float x = copy == 1 && k % kColumns == 0 ? -0.0f : static_cast<float>(k % kColumns);
      mesh.positions.emplace_back(x, static_cast<float>(k / kColumns), 0.0f);
    }
  }
  uint64_t state = 12345;
  const auto draw = [&](uint64_t below) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>((state >> 33) % below);
  };
  for (unsigned f = 0; f < kFaces; ++f) {
    const unsigned cell = draw((kColumns - 1) * (kRows - 1));
    const unsigned corner = cell / (kColumns - 1) * kColumns + cell % (kColumns - 1);
    std::vector<unsigned> face;
    for (const unsigned k : {corner, corner + 1, corner + kColumns}) face.push_back(draw(3) * kGrid + k);
    mesh.faces.push_back(std::move(face));
  }
  TestScene scene;
  scene.AddMesh(mesh);
  const ImportedMesh built = Build(scene, {0});

  using Point = cgmath::Point3<double>;
  std::vector<Point> points;
  std::map<std::tuple<double, double, double>, uint32_t> point_at;
  std::vector<std::vector<uint32_t>> polygons;
  for (const std::vector<unsigned>& face : mesh.faces) {
    std::vector<uint32_t>& polygon = polygons.emplace_back();
    for (const unsigned vertex : face) {
      const aiVector3D& v = mesh.positions[vertex];
      const auto [at, added] = point_at.try_emplace({v.x, v.y, v.z}, static_cast<uint32_t>(points.size()));
      if (added) points.push_back({v.x, v.y, v.z});
      polygon.push_back(at->second);
    }
  }
  ASSERT_EQ(built.points.size(), points.size());
  EXPECT_TRUE(built.points == points);
  ASSERT_EQ(built.polygons.size(), polygons.size());
  for (size_t p = 0; p < polygons.size(); ++p) {
    if (built.polygons[p].indices != polygons[p]) ADD_FAILURE() << "polygon " << p << " names other points";
  }
}

TEST(ImportedMeshBuild, MergesCoplanarFacesOnlyWhenAsked) {
  TestScene scene;
  scene.AddMesh({.name = "square",
                 .positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                 .normals = {},
                 .faces = {{0, 1, 2}, {0, 2, 3}}});
  EXPECT_EQ(Build(scene, {0}, false, true, false).polygons.size(), 2u);
  const ImportedMesh merged = Build(scene, {0}, false, true, true);
  ASSERT_EQ(merged.polygons.size(), 1u);
  EXPECT_EQ(merged.polygons[0].indices.size(), 4u);
}

}  // namespace
}  // namespace interchange::detail
