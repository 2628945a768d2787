// Neighbouring polygons of one plane joined into single polygons without holes, and straight-run corners dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "detail/ImportedMeshBuild.h"
#include "model/ModelBuilder.h"

namespace interchange::detail {
namespace {

using Point = cgmath::Point3<double>;

ImportedMesh Mesh(std::vector<Point> points, std::vector<std::vector<uint32_t>> polygons) {
  ImportedMesh mesh{.points = std::move(points)};
  for (auto& indices : polygons) mesh.polygons.push_back({.indices = std::move(indices), .material = std::nullopt});
  mesh.softening.assign(mesh.polygons.size(), 0);
  return mesh;
}

// Polygons as sorted corner sets, so that tests need not fix where a loop starts.
std::vector<std::vector<uint32_t>> Shapes(const ImportedMesh& mesh) {
  std::vector<std::vector<uint32_t>> shapes;
  for (const model::MeshPolygon& polygon : mesh.polygons) {
    std::vector<uint32_t> corners = polygon.indices;
    std::ranges::sort(corners);
    shapes.push_back(corners);
  }
  std::ranges::sort(shapes);
  return shapes;
}

// A unit square 0-1-2-3 cut along the diagonal 0-2.
ImportedMesh TwoTriangles() {
  return Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
}

TEST(CoplanarMerge, JoinsTrianglesOfOnePlane) {
  ImportedMesh square = TwoTriangles();
  MergeCoplanarFaces(square);
  ASSERT_EQ(square.polygons.size(), 1u);
  EXPECT_EQ(Shapes(square), (std::vector<std::vector<uint32_t>>{{0, 1, 2, 3}}));
  EXPECT_EQ(square.softening, std::vector<uint8_t>{0});

  // A fan of six triangles around a centre point: the rim stays, the centre is no corner any more.
  std::vector<Point> disc{{0, 0, 0}};
  std::vector<std::vector<uint32_t>> fan;
  for (uint32_t i = 0; i < 6; ++i) {
    const double angle = i * std::numbers::pi / 3;
    disc.push_back({std::cos(angle), std::sin(angle), 0});
    fan.push_back({0, 1 + i, 1 + (i + 1) % 6});
  }
  ImportedMesh rim = Mesh(disc, fan);
  MergeCoplanarFaces(rim);
  EXPECT_EQ(Shapes(rim), (std::vector<std::vector<uint32_t>>{{1, 2, 3, 4, 5, 6}}));
  EXPECT_EQ(rim.points.size(), 7u);
}

TEST(CoplanarMerge, NeverMakesAPolygonWithAHole) {
  // A 3 x 3 grid of points 0..15 (4 per row), all cells triangulated except the middle one.
  std::vector<Point> points;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) points.push_back({double(x), double(y), 0});
  }
  std::vector<std::vector<uint32_t>> triangles;
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 3; ++x) {
      if (x == 1 && y == 1) continue;
      const uint32_t a = y * 4 + x;
      triangles.push_back({a, a + 1, a + 5});
      triangles.push_back({a, a + 5, a + 4});
    }
  }
  ImportedMesh frame = Mesh(points, triangles);
  MergeCoplanarFaces(frame);
  EXPECT_GE(frame.polygons.size(), 2u);
  EXPECT_LT(frame.polygons.size(), triangles.size());
  // No output polygon passes a point twice (the outer and inner boundary joined through a cut).
  for (const model::MeshPolygon& polygon : frame.polygons) {
    std::vector<uint32_t> corners = polygon.indices;
    std::ranges::sort(corners);
    EXPECT_EQ(std::ranges::adjacent_find(corners), corners.end());
  }
}

TEST(CoplanarMerge, LeavesApartWhatDoesNotJoin) {
  model::ModelBuilder builder;
  const model::Material red = builder.AddMaterial("red", {1, 0, 0, 1});
  const model::Material blue = builder.AddMaterial("blue", {0, 0, 1, 1});
  struct Case {
    std::string name;
    ImportedMesh mesh;
  };
  std::vector<Case> cases;
  cases.push_back({"only a corner shared",
                   Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {{0, 1, 2}, {0, 3, 4}})});
  cases.push_back({"different materials", TwoTriangles()});
  cases.back().mesh.polygons[0].material = red;
  cases.back().mesh.polygons[1].material = blue;
  cases.push_back({"different softening flags", TwoTriangles()});
  cases.back().mesh.softening[1] = 1;
  cases.push_back({"bent by more than the tolerance", TwoTriangles()});
  cases.back().mesh.points[3].z = 1e-4;
  cases.push_back({"T-junction on the shared side",
                   Mesh({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 1, 0}, {0, 2, 0}}, {{0, 1, 2}, {0, 3, 4}, {3, 2, 4}})});
  cases.push_back({"a side used twice the same way",
                   Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, -1, 0}}, {{0, 1, 2}, {0, 2, 3}, {0, 2, 4}})});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::vector<uint32_t>> before = Shapes(c.mesh);
    MergeCoplanarFaces(c.mesh);
    if (c.name == "T-junction on the shared side") {
      // The two small triangles join each other (their T corner then lies on a straight run and goes), never the
      // large one across the T.
      EXPECT_EQ(Shapes(c.mesh), (std::vector<std::vector<uint32_t>>{{0, 1, 2}, {0, 2, 4}}));
    } else {
      EXPECT_EQ(Shapes(c.mesh), before);
    }
  }
}

TEST(CoplanarMerge, StraightRunCornersGoUnlessSoftnessWouldChange) {
  // A 2 x 1 rectangle of four triangles around the middle of its long sides: points 4 and 5 sit halfway along
  // the bottom and top sides.
  const std::vector<Point> points = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
  const std::vector<std::vector<uint32_t>> triangles = {{0, 4, 5}, {0, 5, 3}, {4, 1, 2}, {4, 2, 5}};
  struct Case {
    std::string name;
    std::vector<std::pair<uint32_t, uint32_t>> soft;
    std::vector<std::vector<uint32_t>> shapes;
    bool bottom_joined_soft;
  };
  const std::vector<Case> cases = {
      {"both halves hard", {}, {{0, 1, 2, 3}}, false},
      {"both halves soft", {{0, 4}, {4, 1}}, {{0, 1, 2, 3}}, true},
      {"one half soft", {{0, 4}}, {{0, 1, 2, 3, 4}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportedMesh mesh = Mesh(points, triangles);
    mesh.soft_edges = c.soft;
    MergeCoplanarFaces(mesh);
    EXPECT_EQ(Shapes(mesh), c.shapes);
    const bool joined = std::ranges::count(mesh.soft_edges, std::pair<uint32_t, uint32_t>{0, 1}) +
                            std::ranges::count(mesh.soft_edges, std::pair<uint32_t, uint32_t>{1, 0}) ==
                        1;
    EXPECT_EQ(joined, c.bottom_joined_soft);
  }

  // Two triangles on a straight base join into a triangle: the base's middle corner goes, and no further corner
  // of the three that are left does.
  ImportedMesh triangle_run = Mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {{0, 1, 3}, {1, 2, 3}});
  MergeCoplanarFaces(triangle_run);
  EXPECT_EQ(Shapes(triangle_run), (std::vector<std::vector<uint32_t>>{{0, 2, 3}}));
}

}  // namespace
}  // namespace interchange::detail
