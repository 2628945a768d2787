// Face triangulation: the direct splits, projection, hole bridging, the overlap fallback, and the ear order against
// a plain transcription of the rescanning clipper.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "FarFaceLoop.h"
#include "foundation/geometry/PolygonNormal.h"
#include "openskp/TriangulateFace.h"
#include "scene/detail/EarClipping.h"

namespace openskp {
namespace {

using Positions = std::map<int64_t, std::array<double, 3>>;
using Cycles = std::vector<std::vector<int64_t>>;

double Cross(const ProjectedVertex& o, const ProjectedVertex& a, const ProjectedVertex& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The clipper as first written: after every cut the scan starts again at vertex 0.
std::vector<IdTriangle> RescanningClipEars(ProjectedRing polygon) {
  std::vector<IdTriangle> out;
  if (signed_area(polygon) < 0.0) std::ranges::reverse(polygon);
  while (polygon.size() >= 4) {
    const size_t n = polygon.size();
    bool cut = false;
    for (size_t j = 0; j < n && !cut; ++j) {
      const ProjectedVertex &prev = polygon[(j + n - 1) % n], &cur = polygon[j], &next = polygon[(j + 1) % n];
      if (!(Cross(prev, cur, next) > 1e-12)) continue;
      bool blocked = false;
      for (size_t k = 0; k < n && !blocked; ++k) {
        if (k == (j + n - 1) % n || k == j || k == (j + 1) % n) continue;
        const ProjectedVertex& p = polygon[k];
        if (p.id == prev.id || p.id == cur.id || p.id == next.id) continue;
        blocked = Cross(prev, cur, p) >= -1e-12 && Cross(cur, next, p) >= -1e-12 && Cross(next, prev, p) >= -1e-12;
      }
      if (blocked) continue;
      out.push_back({prev.id, cur.id, next.id});
      polygon.erase(polygon.begin() + static_cast<ptrdiff_t>(j));
      cut = true;
    }
    if (cut) continue;
    bool dropped = false;
    for (size_t j = 0; j < n && !dropped; ++j) {
      const ProjectedVertex &prev = polygon[(j + n - 1) % n], &cur = polygon[j], &next = polygon[(j + 1) % n];
      if (std::abs(Cross(prev, cur, next)) < 1e-10) {
        polygon.erase(polygon.begin() + static_cast<ptrdiff_t>(j));
        dropped = true;
      }
    }
    if (!dropped) break;
  }
  if (polygon.size() == 3 && std::abs(Cross(polygon[0], polygon[1], polygon[2])) > 1e-12) {
    out.push_back({polygon[0].id, polygon[1].id, polygon[2].id});
  }
  return out;
}

// A square of side 10 with square holes, the holes clockwise; ids count up from 1.
std::pair<Positions, Cycles> SquareWithHoles(const std::vector<std::array<double, 4>>& holes) {
  Positions positions;
  Cycles cycles;
  int64_t id = 1;
  const auto ring = [&](double x0, double y0, double x1, double y1, bool clockwise) {
    std::vector<std::array<double, 2>> corners{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (clockwise) std::ranges::reverse(corners);
    std::vector<int64_t>& cycle = cycles.emplace_back();
    for (const auto& [x, y] : corners) {
      positions[id] = {x, y, 0.0};
      cycle.push_back(id++);
    }
  };
  ring(0, 0, 10, 10, false);
  for (const auto& [x0, y0, x1, y1] : holes) ring(x0, y0, x1, y1, true);
  return {positions, cycles};
}

double Area(const Positions& positions, const std::vector<int64_t>& ids) {
  double area = 0.0;
  for (size_t t = 0; t + 2 < ids.size(); t += 3) {
    const auto &a = positions.at(ids[t]), &b = positions.at(ids[t + 1]), &c = positions.at(ids[t + 2]);
    area += ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2.0;
  }
  return area;
}

TEST(TriangulateFace, DirectCases) {
  const Positions square{{1, {0, 0, 0}}, {2, {1, 0, 0}}, {3, {1, 1, 0}}, {4, {0, 1, 0}}};
  // A dart: p1 lies inside the triangle of the others, so the p0–p2 diagonal leaves the shape.
  const Positions reflex_1{{1, {0, 0, 0}}, {2, {1, 0.5, 0}}, {3, {3, 0, 0}}, {4, {1, 3, 0}}};
  const Positions reflex_2{{1, {0, 0, 0}}, {2, {4, 0, 0}}, {3, {1, 1, 0}}, {4, {0, 4, 0}}};
  struct Case {
    const char* name;
    Positions positions;
    Cycles cycles;
    std::vector<int64_t> triangles;
  };
  const std::vector<Case> cases{
      {"no cycles", square, {}, {}},
      {"a triangle passes unchecked, repeats included", {}, {{7, 7, 9}}, {7, 7, 9}},
      {"a convex quad splits along p0-p2", square, {{1, 2, 3, 4}}, {1, 2, 3, 1, 3, 4}},
      {"reflex p1 splits along p1-p3", reflex_1, {{1, 2, 3, 4}}, {2, 3, 4, 2, 4, 1}},
      {"reflex p2 keeps p0-p2", reflex_2, {{1, 2, 3, 4}}, {1, 2, 3, 1, 3, 4}},
      {"a quad missing a position keeps p0-p2", {}, {{1, 2, 3, 4}}, {1, 2, 3, 1, 3, 4}},
      {"a pentagon missing a position gives nothing", square, {{1, 2, 3, 4, 5}}, {}},
      {"two ids give nothing", square, {{1, 2}}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(triangulate_face(c.positions, c.cycles, {0, 0, 1}), c.triangles) << c.name;
  }
}

TEST(TriangulateFace, SquareWithOneHoleMakesEightTrianglesAroundIt) {
  const auto [positions, cycles] = SquareWithHoles({{3, 3, 7, 7}});
  const std::vector<int64_t> ids = triangulate_face(positions, cycles, {0, 0, 1});
  ASSERT_EQ(ids.size(), 24U);
  EXPECT_NEAR(std::abs(Area(positions, ids)), 100.0 - 16.0, 1e-9);
  for (size_t t = 0; t < ids.size(); t += 3) {
    const auto &a = positions.at(ids[t]), &b = positions.at(ids[t + 1]), &c = positions.at(ids[t + 2]);
    const double x = (a[0] + b[0] + c[0]) / 3, y = (a[1] + b[1] + c[1]) / 3;
    EXPECT_FALSE(x > 3 && x < 7 && y > 3 && y < 7) << "triangle " << t / 3 << " lies in the hole";
  }
}

TEST(TriangulateFace, OverlappingHolesClipTheBoundaryAloneLessTrianglesCentredInAHole) {
  // Two holes sharing a region: the boundary's two triangles (4, 1, 2) and (2, 3, 4) have their centroids at
  // (3.33, 3.33) and (6.67, 6.67); the second lies in the second hole and is dropped.
  const auto [positions, cycles] = SquareWithHoles({{1, 5, 5, 9}, {3, 6, 8, 8}});
  const std::vector<int64_t> ids = triangulate_face(positions, cycles, {0, 0, 1});
  EXPECT_EQ(ids, (std::vector<int64_t>{4, 1, 2}));
  // One hole is never tested for overlap, and disjoint holes are bridged.
  const auto [one_positions, one_hole] = SquareWithHoles({{1, 5, 5, 9}});
  EXPECT_EQ(triangulate_face(one_positions, one_hole, {0, 0, 1}).size(), 24U);
  const auto [two_positions, two_holes] = SquareWithHoles({{1, 1, 3, 3}, {6, 6, 8, 8}});
  EXPECT_NEAR(Area(two_positions, triangulate_face(two_positions, two_holes, {0, 0, 1})), 100.0 - 8.0, 1e-9);
}

TEST(TriangulateFace, ProjectionFollowsTheNormal) {
  // A pentagon standing in the xz plane, and one lying flat given a zero normal.
  const Positions upright{{1, {0, 0, 0}}, {2, {2, 0, 0}}, {3, {2, 0, 2}}, {4, {1, 0, 3}}, {5, {0, 0, 2}}};
  EXPECT_EQ(triangulate_face(upright, {{1, 2, 3, 4, 5}}, {0, -1, 0}).size(), 9U);
  const Positions flat{{1, {0, 0, 0}}, {2, {2, 0, 0}}, {3, {2, 2, 0}}, {4, {1, 3, 0}}, {5, {0, 2, 0}}};
  const std::vector<int64_t> ids = triangulate_face(flat, {{1, 2, 3, 4, 5}}, {0, 0, 0});
  ASSERT_EQ(ids.size(), 9U);
  EXPECT_NEAR(Area(flat, ids), 5.0, 1e-12);  // counter-clockwise seen from +z
}

// A face with a side of 1e-9 m is covered far from the origin as at it.
TEST(TriangulateFace, AFarFaceWithANanometreSideIsCoveredAtAnyDistance) {
  for (const double x : {0.0, 1e4, 5e4, 99990.0}) {
    SCOPED_TRACE(x);
    const std::vector<cgmath::Point3<double>> loop = model::testing::FarFaceLoop(x);
    Positions positions;
    std::vector<int64_t> cycle;
    for (const cgmath::Point3<double>& p : loop) {
      cycle.push_back(static_cast<int64_t>(cycle.size()) + 10);
      positions[cycle.back()] = {p.x, p.y, p.z};
    }
    const cgmath::Vector3<double> n = geometry::NewellVector(loop);
    std::vector<cgmath::Point3<double>> corners;
    for (const int64_t id : triangulate_face(positions, {cycle}, {n.x, n.y, n.z})) corners.push_back(loop[id - 10]);
    EXPECT_EQ(model::testing::CoverFaults(loop, corners), "");
  }
}

TEST(ClipEars, CollinearVerticesAreDroppedWhenNoEarRemains) {
  // Every vertex of a straight line is collinear: none is an ear, all drop, nothing is emitted.
  ProjectedRing line;
  for (int64_t i = 0; i < 6; ++i) line.push_back({static_cast<double>(i), 0.0, i});
  EXPECT_TRUE(clip_ears(line).empty());
  // A square with a vertex in the middle of each side still covers its area.
  ProjectedRing square{{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {2, 1, 4}, {2, 2, 5}, {1, 2, 6}, {0, 2, 7}, {0, 1, 8}};
  double area = 0.0;
  for (const IdTriangle& t : clip_ears(square)) {
    const auto& a = square[static_cast<size_t>(t[0] - 1)];
    const auto& b = square[static_cast<size_t>(t[1] - 1)];
    const auto& c = square[static_cast<size_t>(t[2] - 1)];
    area += Cross(a, b, c) / 2.0;
  }
  EXPECT_DOUBLE_EQ(area, 4.0);
}

TEST(ClipEars, VerticesCarryingACornersIdDoNotBlockIt) {
  // The bridge duplicates: hole vertex 5 and boundary vertex 1 appear twice. Clipping must not stall on them.
  std::vector<ProjectedRing> rings{{{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}},
                                   {{4, 4, 5}, {4, 6, 6}, {6, 6, 7}, {6, 4, 8}}};
  const std::vector<IdTriangle> triangles = triangulate_polygon(rings);
  EXPECT_EQ(triangles.size(), 8U);
}

// Random star-shaped boundaries with random small holes inside them, some duplicated ids and collinear runs: the
// clipper must cut exactly the ears the rescanning one cuts, in the same order.
TEST(ClipEars, CutsTheSameEarsAsTheRescanningClipper) {
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 300; ++round) {
    std::vector<ProjectedRing> rings(1);
    const size_t corners = 4 + random() % (round < 250 ? 40 : 400);
    int64_t id = 1;
    for (size_t i = 0; i < corners; ++i) {
      const double angle = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(corners);
      const double radius = 50 + 50 * unit(random);
      // Coordinates on a coarse grid now and then, so that collinear and coincident vertices occur.
      double x = radius * std::cos(angle), y = radius * std::sin(angle);
      if (round % 3 == 0) x = std::round(x / 8) * 8, y = std::round(y / 8) * 8;
      rings[0].push_back({x, y, round % 5 == 0 && i % 7 == 3 ? 1 : id++});
    }
    const size_t holes = random() % 6;
    for (size_t h = 0; h < holes; ++h) {
      const double cx = 60 * unit(random) - 30, cy = 60 * unit(random) - 30, r = 2 + 6 * unit(random);
      ProjectedRing& hole = rings.emplace_back();
      const size_t sides = 3 + random() % 6;
      for (size_t i = 0; i < sides; ++i) {
        const double angle = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(sides);
        hole.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle), id++});
      }
    }
    EXPECT_EQ(clip_ears(rings[0]), RescanningClipEars(rings[0])) << "round " << round;
    const ProjectedRing bridged = bridge_holes(rings);
    EXPECT_EQ(clip_ears(bridged), RescanningClipEars(bridged)) << "round " << round;
  }
}

TEST(ClipEars, ALargeStarFinishes) {
  // 20,000 vertices, alternately near and far: a rescanning clipper takes minutes here.
  ProjectedRing star;
  for (int64_t i = 0; i < 20000; ++i) {
    const double angle = 2 * std::numbers::pi * static_cast<double>(i) / 20000.0;
    const double radius = i % 2 == 0 ? 100.0 : 99.0;
    star.push_back({radius * std::cos(angle), radius * std::sin(angle), i});
  }
  EXPECT_EQ(clip_ears(star).size(), 19998U);
}

}  // namespace
}  // namespace openskp
