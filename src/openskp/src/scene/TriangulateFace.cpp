// Face triangulation for scene meshes: direct splits of triangles and quads, projection, hole bridging.
#include "openskp/TriangulateFace.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "scene/detail/EarClipping.h"

namespace openskp {
namespace {

using Vector = std::array<double, 3>;

Vector Minus(const Vector& a, const Vector& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vector Cross(const Vector& a, const Vector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vector& a, const Vector& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double Length(const Vector& a) {
  return std::sqrt(Dot(a, a));
}

// The box of a ring, for skipping the even-odd test of points outside it: a point whose y is outside [low, high)
// crosses no edge. Rings with a coordinate that is not finite get no box and are always tested.
struct RingBox {
  // Stays false for an empty ring or one with a non-finite coordinate; the bounds mean nothing
  // then.
  bool known = false;
  double low_y = 0.0, high_y = 0.0;
};

RingBox BoxOf(const ProjectedRing& ring) {
  if (ring.empty()) return {};
  RingBox box{.known = true, .low_y = ring[0].y, .high_y = ring[0].y};
  for (const ProjectedVertex& v : ring) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return {};
    box.low_y = std::min(box.low_y, v.y);
    box.high_y = std::max(box.high_y, v.y);
  }
  return box;
}

bool InsideHole(double x, double y, const ProjectedRing& hole, const RingBox& box) {
  // Written as a negated range so that a NaN y counts as outside.
  if (box.known && !(y >= box.low_y && y < box.high_y)) return false;
  return point_in_ring(x, y, hole);
}

bool HolesOverlap(const std::vector<ProjectedRing>& rings, const std::vector<RingBox>& boxes) {
  // Fewer than three rings means at most one hole, which has nothing to overlap.
  if (rings.size() < 3) return false;
  const auto any_inside = [&](size_t from, size_t into) {
    return std::ranges::any_of(
        rings[from], [&](const ProjectedVertex& v) { return InsideHole(v.x, v.y, rings[into], boxes[into]); });
  };
  for (size_t i = 2; i < rings.size(); ++i) {
    if (rings[i].empty()) continue;
    // Ring 0 is the boundary and is left out; j < i visits each pair of holes once. Both
    // directions are tested because a hole lying wholly within another has its vertices inside,
    // while the larger one has none in the smaller.
    for (size_t j = 1; j < i; ++j) {
      if (!rings[j].empty() && (any_inside(j, i) || any_inside(i, j))) return true;
    }
  }
  return false;
}

// The boundary alone, less every triangle whose centroid lies in a hole.
std::vector<IdTriangle> ClipWithoutHoles(const std::vector<ProjectedRing>& rings, const std::vector<RingBox>& boxes) {
  const ProjectedRing& outer = rings[0];
  std::unordered_map<int64_t, const ProjectedVertex*> by_id;
  // The first vertex of a repeated id wins. The pointers stay valid because outer is not changed
  // here and clip_ears works on its own copy.
  for (const ProjectedVertex& v : outer) by_id.try_emplace(v.id, &v);
  std::vector<IdTriangle> kept;
  for (const IdTriangle& triangle : clip_ears(outer)) {
    const ProjectedVertex &a = *by_id.at(triangle[0]), &b = *by_id.at(triangle[1]), &c = *by_id.at(triangle[2]);
    const double x = (a.x + b.x + c.x) / 3.0, y = (a.y + b.y + c.y) / 3.0;
    bool in_hole = false;
    for (size_t h = 1; h < rings.size() && !in_hole; ++h) {
      in_hole = !rings[h].empty() && InsideHole(x, y, rings[h], boxes[h]);
    }
    if (!in_hole) kept.push_back(triangle);
  }
  return kept;
}

// The rightmost vertex, the lower one of equal x, the earlier one of equal both.
size_t HoleBridge(const ProjectedRing& hole) {
  size_t best = 0;
  for (size_t i = 1; i < hole.size(); ++i) {
    if (hole[i].x > hole[best].x || (hole[i].x == hole[best].x && hole[i].y < hole[best].y)) best = i;
  }
  return best;
}

// The boundary vertex nearest the hole's bridge among those not left of it; vertex 0 when there is none.
size_t OuterBridge(const ProjectedRing& outer, const ProjectedVertex& from) {
  std::optional<size_t> best;
  double best_distance = 0.0;
  for (size_t i = 0; i < outer.size(); ++i) {
    // A NaN x fails the comparison, so such a vertex is passed over too.
    if (!(outer[i].x >= from.x)) continue;
    const double dx = outer[i].x - from.x, dy = outer[i].y - from.y;
    const double distance = dx * dx + dy * dy;
    // The strict comparison keeps the earliest of equally near vertices.
    if (!best || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best.value_or(0);
}

// Expects a non-empty hole and a counter-clockwise boundary. With boundary A B C D bridged at B
// and hole h0 h1 h2 bridged at h1, the result is A B h1 h2 h0 h1 B C D: the bridge is walked out
// and back, which accounts for the two extra vertices.
void BridgeHole(ProjectedRing& outer, ProjectedRing hole) {
  // The hole must run against the boundary for the joined ring to enclose the area between them.
  // Reversing moves the vertices, so it has to come before the bridge index is found.
  if (signed_area(hole) > 0.0) std::ranges::reverse(hole);
  const size_t hole_at = HoleBridge(hole);
  const size_t outer_at = OuterBridge(outer, hole[hole_at]);
  ProjectedRing joined;
  joined.reserve(outer.size() + hole.size() + 2);
  joined.insert(joined.end(), outer.begin(), outer.begin() + static_cast<ptrdiff_t>(outer_at) + 1);
  for (size_t k = 0; k < hole.size(); ++k) joined.push_back(hole[(hole_at + k) % hole.size()]);
  joined.push_back(hole[hole_at]);
  joined.push_back(outer[outer_at]);
  joined.insert(joined.end(), outer.begin() + static_cast<ptrdiff_t>(outer_at) + 1, outer.end());
  outer = std::move(joined);
}

std::vector<int64_t> Flatten(const std::vector<IdTriangle>& triangles) {
  std::vector<int64_t> ids;
  ids.reserve(triangles.size() * 3);
  for (const IdTriangle& triangle : triangles) ids.insert(ids.end(), triangle.begin(), triangle.end());
  return ids;
}

std::vector<int64_t> SplitQuad(const std::map<int64_t, Vector>& positions, const std::vector<int64_t>& ids) {
  const std::vector<int64_t> along_02{ids[0], ids[1], ids[2], ids[0], ids[2], ids[3]};
  std::array<Vector, 4> p{};
  for (size_t i = 0; i < 4; ++i) {
    const auto found = positions.find(ids[i]);
    // Without all four positions the shape cannot be judged, so the default diagonal is used.
    if (found == positions.end()) return along_02;
    p[i] = found->second;
  }
  const Vector n1 = Cross(Minus(p[1], p[0]), Minus(p[2], p[0]));
  const Vector n2 = Cross(Minus(p[2], p[0]), Minus(p[3], p[0]));
  // Opposed normals mean the two triangles fold over each other, as when the quad is concave at
  // corner 1 or 3; otherwise the 0-2 diagonal stands.
  if (Dot(n1, n2) >= 0.0) return along_02;
  // Each length is twice a triangle's area, and overlapping triangles add up to more than the
  // quad. For (0,0), (2,1), (4,0), (2,4) the 0-2 split gives 4 + 16 = 20 and the 1-3 split 6 + 6 =
  // 12, so 1-3 is taken.
  const double split_02 = Length(n1) + Length(n2);
  const double split_13 =
      Length(Cross(Minus(p[2], p[1]), Minus(p[3], p[1]))) + Length(Cross(Minus(p[3], p[1]), Minus(p[0], p[1])));
  if (split_13 < split_02) return {ids[1], ids[2], ids[3], ids[1], ids[3], ids[0]};
  return along_02;
}

}  // namespace

std::vector<IdTriangle> triangulate_polygon(std::vector<ProjectedRing> rings) {
  if (rings.empty()) return {};
  std::vector<RingBox> boxes;
  boxes.reserve(rings.size());
  for (const ProjectedRing& ring : rings) boxes.push_back(BoxOf(ring));
  // Must run before the rings are moved from. Overlapping holes cannot each be joined into one
  // simple boundary, so they are cut out by centroid instead.
  if (HolesOverlap(rings, boxes)) return ClipWithoutHoles(rings, boxes);
  return clip_ears(bridge_holes(std::move(rings)));
}

ProjectedRing bridge_holes(std::vector<ProjectedRing> rings) {
  if (rings.empty()) return {};
  ProjectedRing outer = std::move(rings[0]);
  if (signed_area(outer) < 0.0) std::ranges::reverse(outer);
  for (size_t h = 1; h < rings.size(); ++h) {
    // Holes join in the given order and the boundary grows each time, so a later hole may bridge
    // to a vertex of an earlier one.
    if (!rings[h].empty()) BridgeHole(outer, std::move(rings[h]));
  }
  return outer;
}

std::vector<int64_t> triangulate_face(const std::map<int64_t, Vector>& positions,
                                      const std::vector<std::vector<int64_t>>& cycles, const Vector& normal) {
  if (cycles.empty()) return {};
  // Triangles and quads bypass projection and keep the winding of their cycle; the general path
  // returns counter-clockwise triangles about the normal, whichever way the boundary was listed.
  if (cycles.size() == 1 && cycles[0].size() == 3) return cycles[0];
  if (cycles.size() == 1 && cycles[0].size() == 4) return SplitQuad(positions, cycles[0]);
  const double length = Length(normal);
  const Vector n =
      length < 1e-6 ? Vector{0.0, 0.0, 1.0} : Vector{normal[0] / length, normal[1] / length, normal[2] / length};
  // The reference axis must not be near parallel to n, or the cross product would shrink towards
  // zero and give no usable direction.
  const Vector reference = std::abs(n[0]) < 0.9 ? Vector{1.0, 0.0, 0.0} : Vector{0.0, 1.0, 0.0};
  const Vector across = Cross(n, reference);
  const double across_length = Length(across);
  const Vector u = across_length < 1e-12
                       ? Vector{1.0, 0.0, 0.0}
                       : Vector{across[0] / across_length, across[1] / across_length, across[2] / across_length};
  // This order makes u × v equal n, so a positive signed area means counter-clockwise about the
  // normal. For n = (0, 0, 1), u is (0, 1, 0) and v is (-1, 0, 0), and the point (2, 3, 5)
  // projects to (3, -2).
  const Vector v = Cross(n, u);
  std::vector<ProjectedRing> rings;
  rings.reserve(cycles.size());
  for (const std::vector<int64_t>& cycle : cycles) {
    ProjectedRing& ring = rings.emplace_back();
    ring.reserve(cycle.size());
    for (const int64_t id : cycle) {
      const auto found = positions.find(id);
      // One vertex without a position discards the whole face, not just its ring.
      if (found == positions.end()) return {};
      ring.push_back({Dot(found->second, u), Dot(found->second, v), id});
    }
  }
  return Flatten(triangulate_polygon(std::move(rings)));
}

}  // namespace openskp
