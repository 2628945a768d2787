// Tests of the closed-shell check and point classification: the defining cases, and the indexed searches against
// plain scans of every point, edge and face on random shells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "extrusion/ShellShapes.h"
#include "extrusion/detail/PolygonCuts.h"
#include "extrusion/detail/PolygonValidation.h"
#include "extrusion/detail/ShellChecks.h"

namespace model::detail::extrusion::shapes {
namespace {

// The expected texts are spelled out here, so a change of wording in the checks shows up as a
// failing test.
constexpr char kNotClosed[] = "extrusion intersecting cuts require a closed, consistently oriented shell";
constexpr char kCannotClassify[] = "extrusion cannot classify a degenerate solid intersection";

// Frame i belongs to face i. Classification reads both lists by the same index, so the frames must
// be rebuilt after a face is added, dropped or turned.
std::vector<Plane> Frames(const std::vector<PolygonSet>& shell) {
  std::vector<Plane> frames;
  for (const PolygonSet& face : shell) frames.push_back(MakePolygonFrame(face));
  return frames;
}

// The closure check as a plain scan: every point against every listed point, every edge against every point.
std::expected<void, ModelError> ScanClosedShell(const std::vector<PolygonSet>& shell) {
  std::vector<P3> points;
  for (const PolygonSet& face : shell) {
    // Validation comes first, so a degenerate face is reported with its own error and not as an
    // open shell.
    if (auto valid = ValidatePolygon(face); !valid) return valid;
    for (const Loop& loop : face) {
      for (const P3& p : loop) {
        // The first point seen stands for all later ones within the tolerance. Faces then share
        // vertex indices even where their coordinates differ slightly.
        if (std::ranges::none_of(points, [&](const P3& q) { return SamePoint(p, q); })) points.push_back(p);
      }
    }
  }
  // Keyed by the two vertex indices in ascending order, so both directions of a stretch share an
  // entry. The value holds the number of uses and the balance of directions.
  std::map<std::pair<size_t, size_t>, std::pair<int, int>> stretches;
  for (const PolygonSet& face : shell) {
    for (const Loop& loop : face) {
      for (size_t k = 0; k < loop.size(); ++k) {
        const P3& p = loop[k];
        const cgmath::Vector3<double> edge = loop[(k + 1) % loop.size()] - p;
        const double length = cgmath::Length(edge);
        // An edge this short has no usable direction, and the projection below divides by its
        // squared length.
        if (length <= kPlanarTolerance) continue;
        std::vector<std::pair<double, size_t>> on_edge;
        for (size_t v = 0; v < points.size(); ++v) {
          // t is the position along the edge, 0 at p and 1 at the next point: for an edge of
          // length 2 and a point one unit along, 2 / 4 = 0.5. Dividing the tolerance by the length
          // turns it into the same measure, so the slack past either end is a fixed distance.
          const double t = cgmath::Dot(points[v] - p, edge) / (length * length);
          const double slack = kPlanarTolerance / length;
          if (t >= -slack && t <= 1 + slack && cgmath::Distance(points[v], p + edge * t) <= kPlanarTolerance) {
            on_edge.emplace_back(std::clamp(t, 0.0, 1.0), v);
          }
        }
        std::ranges::sort(on_edge);
        // Neighbouring points on the edge bound one stretch. This lets a long edge on one face
        // match several shorter ones on the faces opposite.
        for (size_t j = 1; j < on_edge.size(); ++j) {
          const size_t a = on_edge[j - 1].second;
          const size_t b = on_edge[j].second;
          auto& [uses, balance] = stretches[std::minmax(a, b)];
          ++uses;
          balance += a < b ? 1 : -1;
        }
      }
    }
  }
  for (const auto& [key, count] : stretches) {
    // One use means a gap, and two uses with a balance of 2 or -2 mean that two faces run the same
    // way. Four uses can balance to zero and are still refused.
    if (count.first != 2 || count.second != 0) return std::unexpected(ModelError::Geometry(kNotClosed));
  }
  return {};
}

// Classification as a plain scan of every face per ray.
std::expected<ShellSide, ModelError> ScanClassify(const std::vector<PolygonSet>& shell,
                                                  const std::vector<Plane>& frames, const P3& x) {
  for (size_t i = 0; i < shell.size(); ++i) {
    // Surface points are settled before any ray is cast. The plane test comes first, since
    // projecting a point away from the plane could place it inside a face it does not touch.
    if (frames[i].Contains(x) &&
        (PointOnBoundary(shell[i], x) || PointInFacePolygon(shell[i], frames[i], frames[i].Project(x)))) {
      return ShellSide::kOnSurface;
    }
  }
  const cgmath::Vector3<double> rays[] = {{1.0, 0.371, 0.529},  {0.217, 1.0, 0.613},  {0.419, 0.283, 1.0},
                                          {-1.0, 0.723, 0.193}, {0.631, -1.0, 0.457}, {0.829, 0.137, -1.0}};
  for (const cgmath::Vector3<double>& ray : rays) {
    const cgmath::Vector3<double> r = cgmath::Normalized(ray);
    bool abandoned = false;
    size_t hits = 0;
    for (size_t i = 0; i < shell.size() && !abandoned; ++i) {
      // s is the signed distance to the plane along its normal and w the ray's progress in that
      // direction per unit. With the plane 0.5 away and w = 0.25 the ray meets it at t = 2.
      const double s = cgmath::Dot(frames[i].origin - x, frames[i].normal);
      const double w = cgmath::Dot(r, frames[i].normal);
      if (std::abs(w) <= kPlanarTolerance) {
        // A ray parallel to the plane misses the face unless it runs within the plane; then a
        // crossing cannot be counted and the next ray is tried.
        abandoned = std::abs(s) <= kPlanarTolerance;
        continue;
      }
      const double t = s / w;
      // Planes behind the point or at it do not count, as only crossings ahead decide the parity.
      if (t <= kPlanarTolerance) continue;
      const P3 h = x + r * t;
      if (PointOnBoundary(shell[i], h)) {
        // A hit on a boundary belongs to several faces at once and could be counted twice or not
        // at all, so the whole ray is given up.
        abandoned = true;
      } else if (PointInFacePolygon(shell[i], frames[i], frames[i].Project(h))) {
        ++hits;
      }
    }
    // Each crossing switches between inside and outside, so an odd count means that the point
    // started inside. The first ray that survives decides.
    if (!abandoned) return hits % 2 == 1 ? ShellSide::kInside : ShellSide::kOutside;
  }
  return std::unexpected(ModelError::Geometry(kCannotClassify));
}

TEST(CheckClosedShellTest, AcceptsOnlyShellsWhoseStretchesAreUsedOnceEachWay) {
  std::vector<PolygonSet> reversed = UnitCube();
  reversed[1].front() = Reversed(reversed[1].front());
  std::vector<PolygonSet> missing = UnitCube();
  missing.pop_back();
  // The top split into two rectangles: the front and back top edges meet the split points piece by piece.
  std::vector<PolygonSet> split = UnitCube();
  // The front and back faces keep their undivided top edges from x = 0 to 1. The check has to cut
  // those at x = 0.5 to match the two halves.
  split[1] = {Rectangle(0, 0, 0.5, 1, 1)};
  split.push_back({Rectangle(0.5, 0, 1, 1, 1)});
  std::vector<PolygonSet> degenerate = UnitCube();
  // Three collinear points enclose no area.
  degenerate[0] = {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}};
  struct Row {
    const char* name;
    std::vector<PolygonSet> shell;
    std::string error;
  };
  const Row rows[] = {
      {"cube", UnitCube(), ""},
      {"one face reversed", reversed, kNotClosed},
      {"one face missing", missing, kNotClosed},
      {"top split in two", split, ""},
      {"degenerate face", degenerate, "extrusion produces a degenerate polygon"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Outcome(CheckClosedShell(row.shell)), row.error);
  }
}

TEST(ClassifyPointInShellTest, TellsInsideOutsideAndSurface) {
  const std::vector<PolygonSet> cube = UnitCube();
  const std::vector<Plane> frames = Frames(cube);
  struct Row {
    P3 point;
    ShellSide side;
  };
  // The last two rows bracket the tolerance: 5e-10 above the top still counts as on it, 5e-9 does
  // not. Points on an edge and at a corner are surface too.
  const Row rows[] = {
      {{0.5, 0.5, 0.5}, ShellSide::kInside},          {{1.5, 0.5, 0.5}, ShellSide::kOutside},
      {{0.5, 0.5, -2}, ShellSide::kOutside},          {{0.5, 0.5, 1}, ShellSide::kOnSurface},
      {{1, 0.5, 1}, ShellSide::kOnSurface},           {{0, 0, 0}, ShellSide::kOnSurface},
      {{0.5, 0.5, 1 + 5e-10}, ShellSide::kOnSurface}, {{0.5, 0.5, 1 + 5e-9}, ShellSide::kOutside},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.point.x << ' ' << row.point.y << ' ' << row.point.z);
    const auto side = ClassifyPointInShell(cube, frames, row.point);
    ASSERT_TRUE(side);
    EXPECT_EQ(*side, row.side);
  }
}

TEST(ClassifyPointInShellTest, RefusesAPointWhoseEveryRayRunsInAFacePlane) {
  // For each of the six rays, a face far off to the side whose plane holds the point and the ray.
  const P3 point{0, 0, 0};
  const cgmath::Vector3<double> rays[] = {{1.0, 0.371, 0.529},  {0.217, 1.0, 0.613},  {0.419, 0.283, 1.0},
                                          {-1.0, 0.723, 0.193}, {0.631, -1.0, 0.457}, {0.829, 0.137, -1.0}};
  std::vector<PolygonSet> faces;
  for (const cgmath::Vector3<double>& ray : rays) {
    const cgmath::Vector3<double> r = cgmath::Normalized(ray);
    // The normal is perpendicular to the ray, so the plane through the point holds the whole ray.
    // The cross product with z does not vanish, because none of the rays is vertical.
    const cgmath::Vector3<double> normal = cgmath::Normalized(cgmath::Cross(r, {0, 0, 1}));
    const cgmath::Vector3<double> side = cgmath::Cross(normal, r);
    // The face reaches only 1 from its centre, so it stays at least 9 away from the point. The
    // point is therefore not on the surface and only the plane gets in the way.
    const P3 centre = point + side * 10.0;
    faces.push_back({{centre - r - side, centre + r - side, centre + r + side, centre - r + side}});
  }
  EXPECT_EQ(Outcome(ClassifyPointInShell(faces, Frames(faces), point)), kCannotClassify);
  // Without the last face, the last ray is free and finds nothing ahead.
  faces.pop_back();
  const auto side = ClassifyPointInShell(faces, Frames(faces), point);
  ASSERT_TRUE(side);
  EXPECT_EQ(*side, ShellSide::kOutside);
}

// A closed triangulated blob around the origin: a latitude-longitude sphere whose vertices lie at random radii.
std::vector<PolygonSet> RandomBlob(std::mt19937& random, size_t rings, size_t segments) {
  std::uniform_real_distribution<double> radius(0.6, 1.4);
  const auto at = [&](size_t ring, size_t segment) {
    const double polar = std::numbers::pi * static_cast<double>(ring) / static_cast<double>(rings);
    const double azimuth = 2 * std::numbers::pi * static_cast<double>(segment) / static_cast<double>(segments);
    return cgmath::Vector3<double>{std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth),
                                   std::cos(polar)};
  };
  std::vector<std::vector<P3>> grid(rings + 1);
  for (size_t ring = 0; ring <= rings; ++ring) {
    // The first and last ring are the poles and hold one vertex each. Every vertex draws its
    // radius once and is shared by its triangles, so neighbouring faces meet exactly.
    const size_t count = ring == 0 || ring == rings ? 1 : segments;
    for (size_t s = 0; s < count; ++s) grid[ring].push_back(P3{0, 0, 0} + at(ring, s) * radius(random));
  }
  std::vector<PolygonSet> shell;
  for (size_t ring = 0; ring < rings; ++ring) {
    for (size_t s = 0; s < segments; ++s) {
      const size_t next = (s + 1) % segments;
      const P3& a = grid[ring][ring == 0 ? 0 : s];
      const P3& b = grid[ring + 1][ring + 1 == rings ? 0 : s];
      const P3& c = grid[ring + 1][ring + 1 == rings ? 0 : next];
      const P3& d = grid[ring][ring == 0 ? 0 : next];
      // At the first ring a and d are the same pole, and at the last b and c are, so one triangle
      // of the quad would have no area and is left out. Elsewhere the two triangles run along
      // their shared diagonal in opposite directions. Four rings of five segments give 5 + 10 + 10
      // + 5 = 30 faces.
      if (ring > 0) shell.push_back({{a, b, d}});
      if (ring + 1 < rings) shell.push_back({{b, c, d}});
    }
  }
  return shell;
}

TEST(ShellChecksScaleTest, IndexedSearchesAgreeWithPlainScansOnRandomShells) {
  std::mt19937 random(20261214);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    std::vector<PolygonSet> shell = RandomBlob(random, 4 + round % 5, 5 + round % 7);
    std::uniform_int_distribution<size_t> pick(0, shell.size() - 1);
    // Every third shell is broken: a face turned around or dropped.
    const size_t broken = pick(random);
    if (round % 3 == 1) shell[broken].front() = Reversed(shell[broken].front());
    if (round % 3 == 2) shell.erase(shell.begin() + static_cast<std::ptrdiff_t>(broken));
    // The expected outcome is checked on its own first, so the index and the scan cannot pass by
    // being wrong in the same way.
    EXPECT_EQ(Outcome(CheckClosedShell(shell)), round % 3 == 0 ? "" : kNotClosed);
    EXPECT_EQ(Outcome(CheckClosedShell(shell)), Outcome(ScanClosedShell(shell)));

    // Frames and classifier are built after the shell is broken, as a dropped face shifts the
    // indices. Open shells are classified as well; there the two methods need only agree.
    const std::vector<Plane> frames = Frames(shell);
    const ShellClassifier classifier(shell, frames);
    std::vector<P3> points;
    // The range goes past the largest radius of 1.4, so points outside the blob are drawn as well.
    std::uniform_real_distribution<double> coordinate(-1.6, 1.6);
    for (int k = 0; k < 40; ++k) points.push_back({coordinate(random), coordinate(random), coordinate(random)});
    for (const PolygonSet& face : shell) {
      // Random points hardly ever hit the surface, so a corner, the middle of an edge and the
      // centroid are added for each triangle.
      const Loop& loop = face.front();
      points.push_back(loop[0]);
      points.push_back(loop[0] + (loop[1] - loop[0]) * 0.5);
      points.push_back(loop[0] + ((loop[1] - loop[0]) + (loop[2] - loop[0])) * (1.0 / 3.0));
    }
    for (const P3& point : points) {
      const auto indexed = classifier.Classify(point);
      const auto scanned = ScanClassify(shell, frames, point);
      // Refusals must match as well as answers; the sides can be compared only when there is an
      // answer.
      ASSERT_EQ(Outcome(indexed), Outcome(scanned));
      if (indexed) {
        ASSERT_EQ(*indexed, *scanned);
      }
    }
  }
}

}  // namespace
}  // namespace model::detail::extrusion::shapes
