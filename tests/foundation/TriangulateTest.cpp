// Tests of triangulating polygons with holes: shapes, degenerate input, extreme coordinates, random polygons, and
// large ones stopped by the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/geometry/Triangulate.h"
#include "foundation/parallel/StopToken.h"
#include "foundation/parallel/WorkerPool.h"

namespace geometry {
namespace {

using Point = cgmath::Point2<double>;
using Rings = std::vector<Ring>;

constexpr double kPi = std::numbers::pi;

// Long double keeps the areas of rings with coordinates near 1e±300 in range.
long double TwiceTriangleArea(Point a, Point b, Point c) {
  return (static_cast<long double>(b.x) - a.x) * (static_cast<long double>(c.y) - a.y) -
         (static_cast<long double>(b.y) - a.y) * (static_cast<long double>(c.x) - a.x);
}

long double TwiceRingArea(const Ring& ring) {
  long double sum = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Point a = ring[i];
    const Point b = ring[(i + 1) % ring.size()];
    sum += (static_cast<long double>(a.x) - b.x) * (static_cast<long double>(a.y) + b.y);
  }
  return sum;
}

// How much of a triangulation a test can expect: valid triangles only, for self-intersecting rings; their area, for
// degenerate but valid polygons; the full tiling, for simple polygons (no repeated, collinear or touching points).
enum class Expect { kValidTriangles, kArea, kTiling };

// The properties callers rely on: indices in range, each triangle counter-clockwise and output once; the triangles
// covering the polygon's area (outer ring minus holes); for a simple polygon, the number of triangles ear clipping
// with bridged holes gives, and a tiling: every edge inside is shared by two triangles running it opposite ways, and
// every ring edge belongs to exactly one.
void ExpectTriangulation(const Rings& rings, Expect expect) {
  const std::vector<uint32_t> indices = TriangulatePolygon(rings);
  std::vector<Point> points;
  for (const Ring& ring : rings) points.insert(points.end(), ring.begin(), ring.end());

  ASSERT_EQ(indices.size() % 3, 0u);
  for (const uint32_t index : indices) ASSERT_LT(index, points.size());

  long double covered = 0;
  std::set<std::array<uint32_t, 3>> seen;
  std::map<std::pair<uint32_t, uint32_t>, int> directed_edges;
  for (size_t t = 0; t < indices.size(); t += 3) {
    const std::array<uint32_t, 3> corners{indices[t], indices[t + 1], indices[t + 2]};
    const long double area = TwiceTriangleArea(points[corners[0]], points[corners[1]], points[corners[2]]);
    EXPECT_GT(area, 0) << "triangle " << t / 3 << ": " << corners[0] << ", " << corners[1] << ", " << corners[2];
    covered += area;
    std::array<uint32_t, 3> sorted = corners;
    std::ranges::sort(sorted);
    EXPECT_TRUE(seen.insert(sorted).second) << "triangle " << t / 3 << " output twice";
    for (int k = 0; k < 3; ++k) ++directed_edges[{corners[k], corners[(k + 1) % 3]}];
  }
  if (expect == Expect::kValidTriangles) return;

  long double expected = std::abs(TwiceRingArea(rings.front()));
  for (size_t r = 1; r < rings.size(); ++r) expected -= std::abs(TwiceRingArea(rings[r]));
  ASSERT_FALSE(indices.empty());
  EXPECT_NEAR(static_cast<double>(covered / expected), 1.0, 1e-9);

  if (expect == Expect::kArea) return;
  const size_t holes = rings.size() - 1;
  EXPECT_EQ(indices.size() / 3, points.size() + 2 * holes - 2);

  std::set<std::pair<uint32_t, uint32_t>> ring_edges;
  uint32_t first = 0;
  for (const Ring& ring : rings) {
    const auto size = static_cast<uint32_t>(ring.size());
    for (uint32_t i = 0; i < size; ++i) {
      const uint32_t a = first + i;
      const uint32_t b = first + (i + 1) % size;
      ring_edges.insert(std::minmax(a, b));
    }
    first += size;
  }
  std::set<std::pair<uint32_t, uint32_t>> boundary;
  for (const auto& [edge, count] : directed_edges) {
    EXPECT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second << " in " << count << " triangles";
    if (directed_edges.contains({edge.second, edge.first})) continue;
    EXPECT_TRUE(ring_edges.contains(std::minmax(edge.first, edge.second)))
        << "edge " << edge.first << "-" << edge.second << " has a triangle on one side only";
    boundary.insert(std::minmax(edge.first, edge.second));
  }
  EXPECT_EQ(boundary, ring_edges);
}

Ring Circle(size_t count, double radius, Point center = {0, 0}) {
  Ring ring;
  for (size_t i = 0; i < count; ++i) {
    const double angle = 2 * kPi * static_cast<double>(i) / static_cast<double>(count) + 0.1;
    ring.push_back({center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)});
  }
  return ring;
}

Ring Reversed(Ring ring) {
  std::ranges::reverse(ring);
  return ring;
}

Ring Moved(Ring ring, Point by) {
  for (Point& p : ring) p = p + by;
  return ring;
}

Rings Scaled(Rings rings, double factor) {
  for (Ring& ring : rings) {
    for (Point& p : ring) p = p * factor;
  }
  return rings;
}

Rings Turned(Rings rings, double angle) {
  for (Ring& ring : rings) {
    for (Point& p : ring) {
      p = {std::cos(angle) * p.x - std::sin(angle) * p.y, std::sin(angle) * p.x + std::cos(angle) * p.y};
    }
  }
  return rings;
}

// Teeth one unit wide and nine high, one unit apart, standing on a base one unit high: 4 * teeth points.
Ring Comb(int teeth) {
  Ring ring{{0, 0}, {2.0 * teeth - 1, 0}};
  for (int k = teeth - 1; k >= 0; --k) {
    ring.push_back({2.0 * k + 1, 10});
    ring.push_back({2.0 * k, 10});
    if (k > 0) {
      ring.push_back({2.0 * k, 1});
      ring.push_back({2.0 * k - 1, 1});
    }
  }
  return ring;
}

// A band one unit wide winding `turns` times round the origin, its turns three units apart.
Ring Spiral(double turns, int points_per_turn) {
  const int steps = static_cast<int>(turns * points_per_turn);
  Ring outside;
  Ring inside;
  for (int i = 0; i <= steps; ++i) {
    const double angle = 2 * kPi * i / points_per_turn;
    const double radius = 2 + 3 * angle / (2 * kPi);
    outside.push_back({(radius + 0.5) * std::cos(angle), (radius + 0.5) * std::sin(angle)});
    inside.push_back({(radius - 0.5) * std::cos(angle), (radius - 0.5) * std::sin(angle)});
  }
  Ring ring = std::move(outside);
  ring.insert(ring.end(), inside.rbegin(), inside.rend());
  return Reversed(std::move(ring));  // built clockwise
}

Ring Star(int tips, double inner, double outer) {
  Ring ring;
  for (int i = 0; i < 2 * tips; ++i) {
    const double radius = i % 2 == 0 ? outer : inner;
    const double angle = kPi * i / tips;
    ring.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  return ring;
}

const Ring kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Ring kSquareHole{{3, 3}, {7, 3}, {7, 7}, {3, 7}};

struct ShapeCase {
  std::string name;
  Rings rings;
  Expect expect;
};

TEST(TriangulatePolygon, CoversShapesWithAndWithoutHoles) {
  const ShapeCase cases[] = {
      {"triangle", {{{0, 0}, {1, 0}, {0, 1}}}, Expect::kTiling},
      {"square", {kSquare}, Expect::kTiling},
      {"square clockwise", {Reversed(kSquare)}, Expect::kTiling},
      {"regular 40-gon", {Circle(40, 3)}, Expect::kTiling},
      {"L", {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}, Expect::kTiling},
      {"comb", {Comb(12)}, Expect::kTiling},
      {"spiral", {Spiral(3, 40)}, Expect::kTiling},
      {"star", {Star(7, 0.3, 1)}, Expect::kTiling},
      {"one hole", {kSquare, Reversed(kSquareHole)}, Expect::kTiling},
      {"one hole wound like the outer ring", {kSquare, kSquareHole}, Expect::kTiling},
      {"outer ring clockwise, hole counter-clockwise", {Reversed(kSquare), kSquareHole}, Expect::kTiling},
      {"round hole in a round ring", {Circle(30, 5), Circle(17, 2, {0.3, -0.2})}, Expect::kTiling},
      {"several holes",
       {kSquare,
        {{1, 1}, {2, 1.3}, {1.4, 2.2}},
        {{4, 1.1}, {5.2, 1.4}, {4.6, 2.5}},
        {{2.1, 5}, {3.3, 4.6}, {3.9, 6.1}, {2.5, 6.6}},
        Circle(9, 1.2, {7.1, 6.9}),
        {{7.9, 1.6}, {9.1, 2.9}, {8.2, 3.4}}},
       Expect::kTiling},
      {"holes side by side, each bridged into the one to its left",
       {{{0, 0}, {12, 0.2}, {12, 6}, {0, 5.7}},
        {{1, 2.1}, {2, 2.9}, {1.2, 3.8}},
        {{4.1, 2.3}, {5, 1.9}, {5.3, 3.1}},
        {{7.2, 2.2}, {8.4, 2.6}, {7.6, 3.9}},
        {{10.3, 2.4}, {11.1, 3.3}, {10.2, 3.6}}},
       Expect::kTiling},
      {"comb with a hole in every tooth",
       [] {
         Rings rings{Comb(5)};
         for (int k = 0; k < 5; ++k) {
           rings.push_back({{2.0 * k + 0.3, 3.1}, {2.0 * k + 0.7, 3.4}, {2.0 * k + 0.4, 7.2}});
         }
         return rings;
       }(),
       Expect::kTiling},
      // Degenerate but valid: points that ear clipping leaves out, bridges that run along edges, holes that touch.
      {"collinear points on the edges",
       {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1.5}, {3, 3}, {1.5, 3}, {0, 3}, {0, 2}, {0, 1}}},
       Expect::kArea},
      {"collinear points on a hole's edges",
       {kSquare, {{3, 3}, {5, 3}, {7, 3}, {7, 7}, {5, 7}, {3, 7}, {3, 5}}},
       Expect::kArea},
      {"repeated points", {{{0, 0}, {0, 0}, {4, 0}, {4, 3}, {4, 3}, {4, 3}, {0, 3}, {0, 0}}}, Expect::kArea},
      {"spike out and back", {{{0, 0}, {4, 0}, {6, 2}, {4, 0}, {4, 4}, {0, 4}}}, Expect::kArea},
      {"holes aligned with each other and the outer ring",
       {{{0, 0}, {10, 0}, {10, 4}, {0, 4}},
        {{1, 1}, {2, 1}, {2, 3}, {1, 3}},
        {{4, 1}, {5, 1}, {5, 3}, {4, 3}},
        {{7, 1}, {8, 1}, {8, 3}, {7, 3}}},
       Expect::kArea},
      {"hole touching a reflex vertex of the outer ring",
       {{{0, 0}, {10, 0}, {10, 10}, {5, 6}, {0, 10}}, {{3, 3}, {7, 3}, {5, 6}}},
       Expect::kArea},
      {"hole touching a corner of the outer ring", {kSquare, {{0, 0}, {4, 1}, {1, 4}}}, Expect::kArea},
      // Its bridge starts at (2, 6); the ear at (10, 10) must see the hole's edges leaving that corner.
      {"hole touching a corner away from its bridge", {kSquare, {{10, 10}, {2, 6}, {6, 2}}}, Expect::kArea},
      {"hole touching an edge of the outer ring", {kSquare, {{0, 5}, {3, 4}, {3, 6}}}, Expect::kArea},
      {"hole touching the bottom edge", {kSquare, {{5, 0}, {7, 3}, {6, 4}}}, Expect::kArea},
      {"hole touching the top edge", {kSquare, {{4, 10}, {6, 7}, {8, 9}}}, Expect::kArea},
      {"hole touching another hole", {kSquare, {{2, 2}, {5, 2}, {3, 5}}, {{5, 2}, {8, 3}, {7, 6}}}, Expect::kArea},
      // Cutting ears round the pinches leaves paths of no width that bend; the triangle in such a bend is outside.
      {"ring touching itself at three points",
       {{{5, 4}, {4, 4}, {4, 5}, {2, 5}, {2, 4}, {1, 4}, {1, 5}, {0, 5}, {0, 4}, {1, 4}, {1, 3}, {0, 3},
         {0, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 3}, {2, 3}, {2, 4}, {4, 4}, {4, 3}, {3, 3}, {3, 2}, {5, 2}}},
       Expect::kArea},
      {"hole of two points", {kSquare, {{3, 3}, {6, 6}}}, Expect::kArea},
      {"hole of no area", {kSquare, {{3, 3}, {5, 5}, {7, 7}}}, Expect::kArea},
  };
  for (const ShapeCase& shape : cases) {
    SCOPED_TRACE(shape.name);
    ExpectTriangulation(shape.rings, shape.expect);
  }
}

TEST(TriangulatePolygon, KeepsItsPropertiesAtAnyScaleAndDistance) {
  const Rings holed{Circle(25, 4), Circle(7, 1, {1.5, 0.5}), Reversed(Circle(5, 0.8, {-1.4, -1}))};
  const struct {
    std::string name;
    Rings rings;
  } cases[] = {
      {"tiny", Scaled(holed, 1e-300)},
      {"small", Scaled(holed, 1e-150)},
      {"large", Scaled(holed, 1e150)},
      {"huge", Scaled(holed, 1e300)},
      {"near the largest double", Scaled(holed, std::numeric_limits<double>::max() / 8)},
      {"far from the origin",
       {Moved(holed[0], {1e7, -3e6}), Moved(holed[1], {1e7, -3e6}), Moved(holed[2], {1e7, -3e6})}},
      {"tiny hole in a huge square", {Scaled({kSquare}, 1e8)[0], Moved(Scaled({kSquareHole}, 1e-5)[0], {5e8, 5e8})}},
  };
  for (const auto& shape : cases) {
    SCOPED_TRACE(shape.name);
    ExpectTriangulation(shape.rings, Expect::kTiling);
  }
}

TEST(TriangulatePolygon, FindsNoTrianglesInDegenerateOrNonFiniteInput) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const struct {
    std::string name;
    Rings rings;
  } cases[] = {
      {"no rings", {}},
      {"empty outer ring", {{}}},
      {"empty outer ring with a hole", {{}, kSquareHole}},
      {"one point", {{{1, 1}}}},
      {"two points", {{{0, 0}, {1, 1}}}},
      {"one point three times", {{{2, 3}, {2, 3}, {2, 3}}}},
      {"collinear points", {{{0, 0}, {1, 1}, {3, 3}, {2, 2}}}},
      {"there and back again", {{{0, 0}, {4, 0}, {0, 0}, {4, 0}}}},
      {"zero-area outer ring with a hole", {{{0, 0}, {10, 0}, {20, 0}}, kSquareHole}},
      {"all at the origin", {{{0, 0}, {0, 0}, {0, 0}}}},
      {"NaN in the outer ring", {{{0, 0}, {1, 0}, {kNaN, 1}}}},
      {"infinity in the outer ring", {{{0, 0}, {1, 0}, {1, kInfinity}}}},
      {"minus infinity in the outer ring", {{{-kInfinity, 0}, {1, 0}, {1, 1}}}},
      {"NaN in a hole", {kSquare, {{3, 3}, {kNaN, kNaN}, {4, 5}}}},
      {"infinity in a hole", {kSquare, {{3, 3}, {kInfinity, 4}, {4, 5}}}},
  };
  for (const auto& shape : cases) {
    EXPECT_TRUE(TriangulatePolygon(shape.rings).empty()) << shape.name;
  }
}

TEST(TriangulatePolygon, GivesOnlyValidTrianglesForSelfIntersectingRings) {
  const struct {
    std::string name;
    Rings rings;
  } cases[] = {
      {"bow tie", {{{0, 0}, {6, 6}, {6, 0}, {0, 3}}}},
      {"pentagram", {{{0, 10}, {6, -8}, {-9.5, 3}, {9.5, 3}, {-6, -8}}}},
      {"square traced twice", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
      {"hole crossing the outer ring", {kSquare, {{8, 4}, {14, 5}, {8, 6}}}},
      {"hole reaching out of the outer ring", {kSquare, {{-2, 4}, {5, 5}, {-2, 6}}}},
      {"overlapping holes", {kSquare, kSquareHole, Moved(kSquareHole, {1, 1})}},
  };
  for (const auto& shape : cases) {
    SCOPED_TRACE(shape.name);
    ExpectTriangulation(shape.rings, Expect::kValidTriangles);
  }
}

TEST(TriangulatePolygon, IgnoresAHoleOutsideTheOuterRing) {
  const std::vector<uint32_t> square = TriangulatePolygon(Rings{kSquare});
  ASSERT_EQ(square.size(), 6u);
  const Ring outside[] = {
      {{20, 4}, {24, 5}, {20, 6}},     // the ray to its left meets the outer ring
      {{-20, 4}, {-16, 5}, {-20, 6}},  // it meets nothing
      {{5, -4}, {6, -2}, {4, -2}},     // below
  };
  for (const Ring& hole : outside) EXPECT_EQ(TriangulatePolygon(Rings{kSquare, hole}), square);
}

// Star-shaped outer rings (every vertex seen from the centre) with convex holes inside the disc that the ring is sure
// to contain, none touching another: simple polygons, so every property holds.
TEST(TriangulatePolygon, TilesRandomStarShapedPolygonsWithConvexHoles) {
  std::mt19937 random(20240611);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  const auto count = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // Angles spread round the circle with jitter, so neighbouring vertices are less than 2 * step apart.
    const int vertices = count(8, 80);
    const double step = 2 * kPi / vertices;
    const double least_radius = 10;
    Ring outer;
    for (int i = 0; i < vertices; ++i) {
      const double angle = step * (i + uniform(0, 0.9));
      const double radius = uniform(least_radius, 30);
      outer.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    if (count(0, 1) == 1) outer = Reversed(std::move(outer));
    Rings rings{outer};

    // Every edge lies at least least_radius * cos(step) from the centre.
    const double inscribed = least_radius * std::cos(step);
    std::vector<std::pair<Point, double>> discs;
    const int holes = count(0, 6);
    for (int attempt = 0; attempt < 50 && static_cast<int>(discs.size()) < holes; ++attempt) {
      const double radius = uniform(0.3, 2.5);
      const double distance = uniform(0, inscribed - radius - 0.1);
      const double direction = uniform(0, 2 * kPi);
      const Point center{distance * std::cos(direction), distance * std::sin(direction)};
      const bool apart = std::ranges::all_of(discs, [&](const auto& disc) {
        return std::hypot(disc.first.x - center.x, disc.first.y - center.y) > disc.second + radius + 0.1;
      });
      std::vector<double> angles(static_cast<size_t>(count(3, 12)));
      for (double& angle : angles) angle = uniform(0, 2 * kPi);
      std::ranges::sort(angles);
      if (!apart || std::ranges::adjacent_find(angles) != angles.end()) continue;
      discs.emplace_back(center, radius);
      Ring hole;
      for (const double angle : angles) {
        hole.push_back({center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)});
      }
      if (count(0, 1) == 1) hole = Reversed(std::move(hole));
      rings.push_back(std::move(hole));
    }
    ExpectTriangulation(rings, Expect::kTiling);
  }
}

// The boundary of a random set of grid cells, when it is one outer ring with holes: rings that run along grid lines
// with long runs of collinear points, and touch themselves and each other wherever two cells meet only at a corner.
// At such a corner the tracing turns left or right at random, so the touch becomes a pinch of one ring or a point
// shared by two. Turned by `angle`, points that were on a line are off it by rounding, while shared points stay equal.
std::optional<Rings> GridRegion(std::mt19937& random, double angle) {
  using Corner = std::pair<int, int>;
  const int size = std::uniform_int_distribution<int>(3, 10)(random);
  const double fill = std::uniform_real_distribution<double>(0.4, 0.9)(random);
  std::set<std::pair<Corner, Corner>> edges;  // each cell's edges, counter-clockwise
  for (int x = 0; x < size; ++x) {
    for (int y = 0; y < size; ++y) {
      if (std::uniform_real_distribution<double>(0, 1)(random) >= fill) continue;
      const Corner corners[] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
      for (int k = 0; k < 4; ++k) edges.insert({corners[k], corners[(k + 1) % 4]});
    }
  }
  std::multimap<Corner, Corner> boundary;  // edges between a cell and no cell
  for (const auto& [from, to] : edges) {
    if (!edges.contains({to, from})) boundary.insert({from, to});
  }

  const bool drop_collinear = random() % 2 == 0;
  std::optional<Ring> outer;
  Rings holes;
  while (!boundary.empty()) {
    std::vector<Corner> loop;
    for (auto edge = boundary.begin();;) {
      const auto [from, to] = *edge;
      boundary.erase(edge);
      loop.push_back(from);
      const auto [first, last] = boundary.equal_range(to);
      if (first == last) break;  // back at the start
      edge = std::next(first) != last && random() % 2 == 0 ? std::next(first) : first;
    }
    Ring ring;
    for (size_t i = 0; i < loop.size(); ++i) {
      const Corner before = loop[(i + loop.size() - 1) % loop.size()];
      const Corner after = loop[(i + 1) % loop.size()];
      const Point p{double(loop[i].first), double(loop[i].second)};
      if (drop_collinear && TwiceTriangleArea({double(before.first), double(before.second)}, p,
                                              {double(after.first), double(after.second)}) == 0) {
        continue;
      }
      ring.push_back(p);
    }
    std::ranges::rotate(ring, ring.begin() + static_cast<ptrdiff_t>(random() % ring.size()));
    const bool is_outer = TwiceRingArea(ring) > 0;
    if (random() % 2 == 0) ring = Reversed(std::move(ring));
    if (!is_outer) {
      holes.push_back(std::move(ring));
    } else if (outer) {
      return std::nullopt;  // several outer rings
    } else {
      outer = std::move(ring);
    }
  }
  if (!outer) return std::nullopt;
  Rings rings{*outer};
  rings.insert(rings.end(), holes.begin(), holes.end());
  return Turned(std::move(rings), angle);
}

TEST(TriangulatePolygon, CoversRandomGridRegionsThatTouchThemselves) {
  for (const double angle : {0.0, 0.3}) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 2000; ++trial) {
      const std::optional<Rings> rings = GridRegion(random, angle);
      if (!rings) continue;
      SCOPED_TRACE("angle " + std::to_string(angle) + ", trial " + std::to_string(trial));
      ExpectTriangulation(*rings, Expect::kArea);
    }
  }
}

// Grid regions turned by 0.3 radians: points that were on a line are off it by rounding, either way.
TEST(TriangulatePolygon, CoversTurnedGridRegionsWhereRoundingBlursLines) {
  const ShapeCase cases[] = {
      {"hole corner on the diagonal an ear would cut",
       {{{6, 6}, {6, 4}, {5, 4}, {5, 3}, {6, 3}, {6, 0}, {0, 0}, {0, 6}},
        {{1, 1}, {1, 3}, {2, 3}, {2, 1}},
        {{2, 3}, {2, 4}, {3, 4}, {3, 3}}},
       Expect::kArea},
      {"copy of a corner whose edge runs along the ear",
       {{{6, 8}, {8, 8}, {8, 0}, {6, 0}, {6, 1}, {5, 1}, {5, 0}, {0, 0}, {0, 8}, {1, 8}, {1, 7}, {6, 7}},
        {{2, 2}, {2, 3}, {3, 3}, {3, 2}},
        {{5, 3}, {5, 4}, {4, 4}, {4, 3}},
        {{6, 6}, {6, 7}, {7, 7}, {7, 6}}},
       Expect::kArea},
      {"spike left where a pinch is cut free",
       {{{0, 7}, {0, 8}, {2, 8}, {2, 7}, {3, 7}, {3, 8}, {4, 8}, {4, 6}, {3, 6}, {3, 5}, {2, 5}, {2, 4}, {1, 4}, {1, 3},
         {2, 3}, {2, 4}, {4, 4}, {4, 6}, {6, 6}, {6, 7}, {7, 7}, {7, 8}, {8, 8}, {8, 3}, {7, 3}, {7, 2}, {8, 2}, {8, 1},
         {7, 1}, {7, 2}, {5, 2}, {5, 0}, {4, 0}, {4, 1}, {2, 1}, {2, 0}, {0, 0}, {0, 6}, {1, 6}, {1, 7}},
        {{2, 2}, {2, 3}, {4, 3}, {4, 4}, {5, 4}, {5, 2}},
        {{7, 3}, {7, 4}, {6, 4}, {6, 3}},
        {{6, 5}, {6, 6}, {7, 6}, {7, 5}}},
       Expect::kArea},
  };
  for (const ShapeCase& shape : cases) {
    SCOPED_TRACE(shape.name);
    ExpectTriangulation(Turned(shape.rings, 0.3), shape.expect);
  }
}

// What a triangulation stopped `delay` after it began gave, and how long after the stop it ended.
struct StoppedTriangulation {
  std::expected<std::vector<uint32_t>, TriangulationStopped> result;
  std::chrono::steady_clock::duration after_stop{};
  bool seen_away = false;
};

// Triangulates on a worker of the shared pool, which carries the token of the thread starting the pass, while
// another thread stops the token.
StoppedTriangulation TriangulateStopped(const Rings& rings, std::chrono::milliseconds delay) {
  using std::chrono::steady_clock;
  parallel::StopToken token;
  StoppedTriangulation outcome;
  steady_clock::time_point stopped_at;
  steady_clock::time_point ended;
  std::atomic<bool> began{false};
  // The delay counts from the triangulation's start: on a busy machine the pass may reach a worker later than the
  // delay, and a stop before then would leave the triangulation to this thread.
  std::thread stopper([&] {
    const auto start = steady_clock::now();
    while (!began && steady_clock::now() - start < std::chrono::seconds(10)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(delay);
    stopped_at = steady_clock::now();
    token.Stop(parallel::StopCause::kRequested);
  });
  {
    const parallel::StopScope scope(&token);
    const std::thread::id owner = std::this_thread::get_id();
    const auto run = [&] {
      outcome.result = TriangulatePolygonUnlessStopped(rings);
      ended = steady_clock::now();
    };
    parallel::WorkerPool::Shared().Run(2, [&](size_t) {
      if (std::this_thread::get_id() == owner) {
        // Leaves the triangulation to a worker.
        const auto start = steady_clock::now();
        while (!began && steady_clock::now() - start < std::chrono::seconds(10)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return;
      }
      if (!began.exchange(true)) run();
    });
    if (!began) run();
    stopper.join();
  }
  outcome.after_stop = ended - stopped_at;
  outcome.seen_away = token.SeenAwayFromOwner();
  return outcome;
}

// A circle of radius 1,000 holding a grid of square holes 4 wide, 12 apart.
Rings CircleWithHoles(size_t points, int holes_per_side) {
  Rings rings{Circle(points, 1000)};
  for (int row = 0; row < holes_per_side; ++row) {
    for (int column = 0; column < holes_per_side; ++column) {
      const double x = -600 + 12.0 * column;
      const double y = -600 + 12.0 * row;
      rings.push_back({{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}});
    }
  }
  return rings;
}

TEST(TriangulatePolygon, ALargeTriangulationStopsOnAPoolThreadAndSaysSo) {
  struct LargeCase {
    std::string name;
    Rings rings;
  };
  const LargeCase cases[] = {
      {"circle with 10,000 holes", CircleWithHoles(4000, 100)},
      {"comb of 20,000 teeth", {Comb(20000)}},
      {"circle of 1,000,000 points", {Circle(1000000, 1000)}},
  };
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const StoppedTriangulation stopped = TriangulateStopped(c.rings, std::chrono::milliseconds(20));
    ASSERT_FALSE(stopped.result.has_value()) << "finished before its stop: give it a larger polygon";
    // A loaded machine under the sanitizers may hold a thread back; the stop itself is seen in milliseconds.
    EXPECT_LT(stopped.after_stop, std::chrono::seconds(1));
    if (parallel::WorkerPool::Shared().WorkerCount() > 0) {
      EXPECT_TRUE(stopped.seen_away);
    }
  }
}

TEST(TriangulatePolygon, OnlyTheStoppableCallAsksAStoppedRun) {
  const Rings holed{kSquare, kSquareHole};
  const std::vector<uint32_t> expected = TriangulatePolygon(holed);
  ASSERT_FALSE(expected.empty());
  parallel::StopToken token;
  token.Stop(parallel::StopCause::kRequested);
  const parallel::StopScope scope(&token);
  EXPECT_EQ(TriangulatePolygon(holed), expected);
  EXPECT_EQ(TriangulatePolygonUnlessStopped(holed), std::unexpected(TriangulationStopped{}));
  const parallel::StopScope unstopped(nullptr);
  EXPECT_EQ(TriangulatePolygonUnlessStopped(holed), expected);
}

}  // namespace
}  // namespace geometry
