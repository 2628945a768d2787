// Joining neighbouring imported polygons of one plane and material, and dropping corners in straight runs.
#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "detail/ImportedMeshBuild.h"
#include "foundation/geometry/PolygonNormal.h"

namespace interchange::detail {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;
using Point2 = cgmath::Point2<double>;

// Stored in sides_ in place of a polygon index once a directed side turns up a second time; Grow
// never crosses such a side.
constexpr uint32_t kAmbiguous = UINT32_MAX;

// The start goes in the high half and the end in the low half, which Outline unpacks again. 1→2
// and 2→1 give different keys, so a key also tells the walking direction.
uint64_t Directed(uint32_t from, uint32_t to) {
  return (uint64_t{from} << 32) | to;
}
uint64_t Unordered(uint32_t a, uint32_t b) {
  return a < b ? Directed(a, b) : Directed(b, a);
}

// The sign of b·c - d·e + ... summed exactly: each product splits into two doubles (fma), and the terms are added
// into a non-overlapping expansion, whose most significant non-zero component carries the sign.
int ExactSign(std::span<const std::pair<double, double>> products) {
  // Components run from least to most significant, each the exact rounding error of an addition.
  std::vector<double> expansion;
  auto grow = [&](double q) {
    size_t kept = 0;
    // Two-sum: sum + error equals q + e exactly. With q = 2^53 and e = 1, sum rounds to 2^53,
    // virtual_e is 0 and error is 1. This relies on the operations being evaluated as written;
    // reassociating floating-point maths would break it. Writing in place works because kept never
    // passes the component being read.
    for (double e : expansion) {
      const double sum = q + e;
      const double virtual_e = sum - q;
      const double error = (q - (sum - virtual_e)) + (e - virtual_e);
      if (error != 0.0) expansion[kept++] = error;
      q = sum;
    }
    expansion.resize(kept);
    expansion.push_back(q);
  };
  for (const auto& [a, b] : products) {
    const double product = a * b;
    grow(std::fma(a, b, -product));
    grow(product);
  }
  // The last component can be zero after full cancellation, so the search goes down to the first
  // non-zero one.
  for (size_t i = expansion.size(); i-- > 0;) {
    if (expansion[i] != 0.0) return expansion[i] > 0.0 ? 1 : -1;
  }
  return 0;
}

// The sign of (y - x) × (z - x), exactly.
int Orientation(const Point2& x, const Point2& y, const Point2& z) {
  // The product multiplied out, with x.x * x.y cancelled, so that no coordinate difference is
  // rounded first. For x = (0,0), y = (1,0), z = (0,1) only y.x * z.y = 1 remains: positive, a
  // left turn.
  const std::pair<double, double> terms[] = {{y.x, z.y}, {-y.x, x.y}, {-x.x, z.y}, {-y.y, z.x}, {y.y, x.x}, {x.y, z.x}};
  return ExactSign(terms);
}

// Bounds are inclusive. The test means "on the side" only together with a zero Orientation, as
// SidesIntersect uses it.
bool InBox(const Point2& p, const Point2& a, const Point2& b) {
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

// The first test finds proper crossings, the second touching and overlap. Sides (0,0)-(2,0) and
// (1,0)-(1,1) give b == 0 with q1 in the box, so a T-shaped contact counts.
bool SidesIntersect(const Point2& p1, const Point2& p2, const Point2& q1, const Point2& q2) {
  const int a = Orientation(p1, p2, q2);
  const int b = Orientation(p1, p2, q1);
  const int c = Orientation(q1, q2, p1);
  const int d = Orientation(q1, q2, p2);
  if (a * b < 0 && c * d < 0) return true;
  return (a == 0 && InBox(q2, p1, p2)) || (b == 0 && InBox(q1, p1, p2)) || (c == 0 && InBox(p1, q1, q2)) ||
         (d == 0 && InBox(p2, q1, q2));
}

std::optional<Vector> NormalOf(std::span<const Point> points, const std::vector<uint32_t>& indices) {
  std::vector<Point> corners;
  corners.reserve(indices.size());
  for (uint32_t index : indices) corners.push_back(points[index]);
  const std::optional<Vector> newell = geometry::PolygonNormal(corners);
  if (!newell) return std::nullopt;
  return cgmath::Normalized(*newell);
}

// True when the closed loop's projection onto the plane of `n` crosses or touches itself. Sides are binned into a
// uniform grid so that only sides sharing a cell are tested against each other.
bool LoopCrossesItself(std::span<const Point> points, const std::vector<uint32_t>& loop, const Vector& n) {
  // The helper axis must not be nearly parallel to the unit vector n, or the cross product would
  // shrink towards zero. When |n.x| is at least 0.9, |n.y| is at most about 0.44.
  const Vector h = std::abs(n.x) < 0.9 ? Vector{1, 0, 0} : Vector{0, 1, 0};
  const Vector u = cgmath::Normalized(cgmath::Cross(h, n));
  const Vector v = cgmath::Cross(n, u);
  const Point& q = points[loop[0]];
  std::vector<Point2> flat;
  flat.reserve(loop.size());
  // Projection rounds; the exact sign tests hold for these flattened coordinates, not for the 3D
  // points.
  for (uint32_t index : loop) flat.push_back({cgmath::Dot(points[index] - q, u), cgmath::Dot(points[index] - q, v)});
  Point2 low = flat[0];
  Point2 high = flat[0];
  for (const Point2& p : flat) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  const double extent = std::max(high.x - low.x, high.y - low.y);
  // Coinciding points, or a NaN extent, leave nothing to bin, so the loop is reported as unusable.
  // This also guards the division in cell.
  if (!(extent > 0.0)) return true;
  const size_t c = flat.size();
  // About as many cells as sides: 100 sides give a 10 by 10 grid.
  const size_t cells = std::max<size_t>(1, static_cast<size_t>(std::sqrt(static_cast<double>(c))));
  auto cell = [&](double x, double min) {
    // The largest coordinate would land one past the end: with 4 cells, (x - min) / extent = 1
    // gives 4, clamped to 3.
    return std::min(cells - 1, static_cast<size_t>(std::max(0.0, std::floor((x - min) / extent * cells))));
  };
  std::vector<std::vector<uint32_t>> grid(cells * cells);
  for (size_t j = 0; j < c; ++j) {
    const Point2& a = flat[j];
    const Point2& b = flat[(j + 1) % c];
    // A side enters every cell its bounding box covers, so two sides that meet share at least the
    // cell of their meeting point.
    for (size_t x = cell(std::min(a.x, b.x), low.x); x <= cell(std::max(a.x, b.x), low.x); ++x) {
      for (size_t y = cell(std::min(a.y, b.y), low.y); y <= cell(std::max(a.y, b.y), low.y); ++y) {
        grid[x * cells + y].push_back(static_cast<uint32_t>(j));
      }
    }
  }
  for (const std::vector<uint32_t>& sides : grid) {
    for (size_t s = 0; s < sides.size(); ++s) {
      for (size_t t = s + 1; t < sides.size(); ++t) {
        const size_t i = sides[s];
        const size_t j = sides[t];
        // Consecutive sides share a corner and would always count as touching. The modulo covers
        // the wrap: of 5 sides, 4 and 0 are neighbours.
        if ((j + c - i) % c == 1 || (i + c - j) % c == 1) continue;
        if (SidesIntersect(flat[i], flat[(i + 1) % c], flat[j], flat[(j + 1) % c])) return true;
      }
    }
  }
  return false;
}

// Grows regions from seed polygons, turns each into as few outlines as its halving finds, and
// collects the results beside the mesh until Run swaps them in. An instance serves one Run, since
// the lookup tables describe the mesh as it was before.
class CoplanarMerge {
 public:
  explicit CoplanarMerge(ImportedMesh& mesh) : mesh_(mesh) {}

  void Run() {
    const size_t count = mesh_.polygons.size();
    // Both tables must be complete before any region grows, because Grow and Joins look up
    // polygons with higher indices.
    for (uint32_t p = 0; p < count; ++p) {
      const std::vector<uint32_t>& corners = mesh_.polygons[p].indices;
      for (size_t i = 0; i < corners.size(); ++i) {
        const auto [slot, added] = sides_.try_emplace(Directed(corners[i], corners[(i + 1) % corners.size()]), p);
        if (!added) slot->second = kAmbiguous;
      }
      normals_.push_back(NormalOf(mesh_.points, corners));
    }
    std::vector<bool> visited(count, false);
    std::vector<uint32_t> region;
    for (uint32_t seed = 0; seed < count; ++seed) {
      if (visited[seed]) continue;
      visited[seed] = true;
      region.assign(1, seed);
      // A polygon without a normal stays alone; Joins dereferences the seed's normal unchecked.
      if (normals_[seed]) Grow(region, visited);
      // Emit and Outline read the region's material, softening and normal through seed_, so it is
      // set first.
      seed_ = seed;
      MergeRegion(region);
    }
    // Needs the output of all regions, since a corner can only go if every polygon using it
    // agrees.
    RemoveStraightRunCorners();
    mesh_.polygons = std::move(polygons_);
    mesh_.softening = std::move(softening_);
  }

 private:
  // Compares with the seed rather than the adjoining polygon, so small deviations cannot add up
  // across a region. The negated comparison also turns away NaN.
  bool Joins(uint32_t seed, uint32_t neighbour) const {
    const model::MeshPolygon& a = mesh_.polygons[seed];
    const model::MeshPolygon& b = mesh_.polygons[neighbour];
    if (a.material != b.material || mesh_.softening[seed] != mesh_.softening[neighbour]) return false;
    const Vector& n = *normals_[seed];
    // The cosine limit allows about 4.5e-5 radians between normals; polygons facing the opposite
    // way fail.
    if (!normals_[neighbour] || !(cgmath::Dot(*normals_[neighbour], n) >= 0.999999999)) return false;
    const Point& s = mesh_.points[a.indices[0]];
    return std::ranges::all_of(b.indices,
                               [&](uint32_t p) { return std::abs(cgmath::Dot(mesh_.points[p] - s, n)) <= 5e-10; });
  }

  // Breadth-first: region is both the queue and the result, so its size is read afresh on each
  // pass.
  void Grow(std::vector<uint32_t>& region, std::vector<bool>& visited) const {
    const uint32_t seed = region[0];
    for (size_t r = 0; r < region.size(); ++r) {
      const std::vector<uint32_t>& corners = mesh_.polygons[region[r]].indices;
      for (size_t i = 0; i < corners.size(); ++i) {
        const uint32_t a = corners[i];
        const uint32_t b = corners[(i + 1) % corners.size()];
        // A neighbour wound the same way walks the shared side backwards: (0,1,2) has 1→2 and
        // (2,1,3) has 2→1.
        const auto reverse = sides_.find(Directed(b, a));
        if (reverse == sides_.end() || reverse->second == kAmbiguous) continue;
        if (sides_.at(Directed(a, b)) == kAmbiguous) continue;
        const uint32_t neighbour = reverse->second;
        if (visited[neighbour] || !Joins(seed, neighbour)) continue;
        visited[neighbour] = true;
        region.push_back(neighbour);
      }
    }
  }

  // Appends to both lists together, keeping softening_ parallel to polygons_.
  void Emit(std::vector<uint32_t> corners) {
    polygons_.push_back({.indices = std::move(corners), .material = mesh_.polygons[seed_].material});
    softening_.push_back(mesh_.softening[seed_]);
  }

  // The span's outline as one loop in walk order; none when it is not one simple, flat loop.
  std::optional<std::vector<uint32_t>> Outline(std::span<const uint32_t> span) const {
    // Inner sides cancel against their reverse. Triangles (0,1,2) and (0,2,3) drop 2→0 and leave
    // 0→1, 1→2, 2→3, 3→0.
    std::unordered_set<uint64_t> boundary;
    for (uint32_t p : span) {
      const std::vector<uint32_t>& corners = mesh_.polygons[p].indices;
      for (size_t i = 0; i < corners.size(); ++i) {
        const uint32_t a = corners[i];
        const uint32_t b = corners[(i + 1) % corners.size()];
        if (boundary.erase(Directed(b, a)) > 0) continue;
        if (!boundary.insert(Directed(a, b)).second) return std::nullopt;
      }
    }
    std::unordered_map<uint32_t, uint32_t> next;
    for (uint64_t side : boundary) {
      // Two sides leaving one corner mean the outline pinches there, so the walk would be
      // ambiguous.
      if (!next.try_emplace(static_cast<uint32_t>(side >> 32), static_cast<uint32_t>(side)).second) return std::nullopt;
    }
    // A closed surface cancels completely; returning here also keeps next.begin() below valid.
    if (next.size() <= 2) return std::nullopt;
    uint32_t start = next.begin()->first;
    // Starting from the first polygon's own corner order keeps the result independent of hash
    // order.
    for (uint32_t corner : mesh_.polygons[span[0]].indices) {
      if (next.contains(corner)) {
        start = corner;
        break;
      }
    }
    std::vector<uint32_t> loop;
    uint32_t at = start;
    do {
      if (loop.size() >= next.size()) return std::nullopt;
      loop.push_back(at);
      const auto step = next.find(at);
      if (step == next.end()) return std::nullopt;
      at = step->second;
    } while (at != start);
    // Corners left over belong to another loop, such as a hole or a detached piece.
    if (loop.size() < next.size()) return std::nullopt;
    const std::optional<Vector> n = NormalOf(mesh_.points, loop);
    if (!n) return std::nullopt;
    const Point& q = mesh_.points[loop[0]];
    for (uint32_t p : loop) {
      if (!(std::abs(cgmath::Dot(mesh_.points[p] - q, *n)) <= 1e-9)) return std::nullopt;
    }
    if (LoopCrossesItself(mesh_.points, loop, *normals_[seed_])) return std::nullopt;
    return loop;
  }

  // Halves a span that does not join until each piece does or is a single polygon; the depth is logarithmic.
  void MergeRegion(std::span<const uint32_t> span) {
    if (span.size() == 1) {
      // The indices can be moved out because this polygon is already visited and no later region
      // or span reads its corners.
      Emit(std::move(mesh_.polygons[span[0]].indices));
      return;
    }
    if (std::optional<std::vector<uint32_t>> loop = Outline(span)) {
      std::unordered_map<uint32_t, uint32_t> uses;
      for (uint32_t p : span) {
        for (uint32_t corner : mesh_.polygons[p].indices) ++uses[corner];
      }
      // Only corners where polygons of the span met are candidates; one used by a single polygon
      // was there before the join and is not proposed.
      for (uint32_t point : *loop) {
        if (uses[point] > 1) candidates_.push_back(point);
      }
      Emit(std::move(*loop));
      return;
    }
    // Five polygons split into 3 and 2. Both halves are non-empty, so the recursion ends at single
    // polygons.
    const size_t half = (span.size() + 1) / 2;
    MergeRegion(span.first(half));
    MergeRegion(span.subspan(half));
  }

  void RemoveStraightRunCorners();

  ImportedMesh& mesh_;
  // Directed side to the polygon that walks it, or kAmbiguous.
  std::unordered_map<uint64_t, uint32_t> sides_;
  std::vector<std::optional<Vector>> normals_;
  uint32_t seed_ = 0;
  std::vector<model::MeshPolygon> polygons_;
  std::vector<uint8_t> softening_;
  // Point indices in output order, possibly repeated when several outlines share a corner.
  std::vector<uint32_t> candidates_;
};

// A corner between two collinear sides goes when both sides are hard or both soft (the joined side then soft), and
// when every polygon using it keeps at least three corners.
void CoplanarMerge::RemoveStraightRunCorners() {
  if (candidates_.empty()) return;
  struct Occurrence {
    uint32_t polygon;
    uint32_t corner;
  };
  // A linked list over corner positions, so that unlinking a corner leaves the positions held in
  // Occurrence valid.
  struct Ring {
    std::vector<uint32_t> next, previous;
    size_t live = 0;
  };
  const std::unordered_set<uint32_t> candidate_set(candidates_.begin(), candidates_.end());
  std::unordered_map<uint32_t, std::vector<Occurrence>> occurrences;
  std::unordered_map<uint32_t, Ring> rings;
  // Searches all output polygons, unmerged ones too: dropping a corner from one but not its
  // neighbour would leave a T-junction.
  for (uint32_t p = 0; p < polygons_.size(); ++p) {
    const std::vector<uint32_t>& corners = polygons_[p].indices;
    for (uint32_t c = 0; c < corners.size(); ++c) {
      if (!candidate_set.contains(corners[c])) continue;
      occurrences[corners[c]].push_back({p, c});
      if (rings.contains(p)) continue;
      Ring& ring = rings[p];
      const auto n = static_cast<uint32_t>(corners.size());
      ring.live = n;
      for (uint32_t i = 0; i < n; ++i) {
        ring.next.push_back((i + 1) % n);
        ring.previous.push_back((i + n - 1) % n);
      }
    }
  }
  std::unordered_set<uint64_t> soft;
  for (const auto& [a, b] : mesh_.soft_edges) soft.insert(Unordered(a, b));
  std::unordered_set<uint32_t> removed;
  for (uint32_t v : candidates_) {
    if (removed.contains(v)) continue;
    const std::vector<Occurrence>& uses = occurrences[v];
    if (uses.empty() || !std::ranges::all_of(uses, [&](const Occurrence& o) { return rings.at(o.polygon).live > 3; })) {
      continue;
    }
    std::vector<uint32_t> neighbours;
    for (const Occurrence& o : uses) {
      const Ring& ring = rings.at(o.polygon);
      // The rings skip corners already removed: in a run 0-1-2-3, once 1 is gone, 2 has neighbours
      // 0 and 3.
      for (uint32_t corner : {ring.next[o.corner], ring.previous[o.corner]}) {
        const uint32_t point = polygons_[o.polygon].indices[corner];
        if (std::ranges::find(neighbours, point) == neighbours.end()) neighbours.push_back(point);
      }
    }
    // More than two distinct neighbours means that other sides end at this corner, so it must
    // stay.
    if (neighbours.size() != 2) continue;
    const uint32_t a = neighbours[0];
    const uint32_t b = neighbours[1];
    const Vector d1 = mesh_.points[v] - mesh_.points[a];
    const Vector d2 = mesh_.points[b] - mesh_.points[v];
    // Dividing by both lengths makes this a sine of at most 1e-9, whatever the scale. The positive
    // dot product rejects sides that fold back and zero-length ones.
    if (!(cgmath::Length(cgmath::Cross(d1, d2)) <= cgmath::Length(d1) * 1e-9 * cgmath::Length(d2)) ||
        !(cgmath::Dot(d1, d2) > 0.0)) {
      continue;
    }
    const bool soft_a = soft.contains(Unordered(v, a));
    const bool soft_b = soft.contains(Unordered(v, b));
    if (soft_a != soft_b) continue;
    // The joined side enters the set as well, so that later candidates on the same run see it as
    // soft.
    if (soft_a && soft.insert(Unordered(a, b)).second) mesh_.soft_edges.emplace_back(a, b);
    removed.insert(v);
    for (const Occurrence& o : uses) {
      Ring& ring = rings.at(o.polygon);
      ring.next[ring.previous[o.corner]] = ring.next[o.corner];
      ring.previous[ring.next[o.corner]] = ring.previous[o.corner];
      --ring.live;
    }
  }
  // Erased only now, since the loop above addresses these indices by their original positions.
  // Erasing by value suffices because a removed point goes from every polygon.
  for (const auto& [p, ring] : rings) {
    std::erase_if(polygons_[p].indices, [&](uint32_t point) { return removed.contains(point); });
  }
}

}  // namespace

// Expects one softening entry per polygon and rewrites both lists in place, perhaps adding soft
// edges. Points are left alone, so point indices held elsewhere stay valid.
void MergeCoplanarFaces(ImportedMesh& mesh) {
  CoplanarMerge(mesh).Run();
}

}  // namespace interchange::detail
