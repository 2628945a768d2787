// The incremental 3D convex hull of one point span, verified against every point before it is trusted.
#include "core/detail/HullBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {
namespace hull_builder {

using Point3 = cgmath::Point3<double>;
using Vector3 = cgmath::Vector3<double>;

// The most points a leaf of the point tree holds.
constexpr uint64_t kTreeLeafPoints = 16;
// Faces tested per thread at least: a test walks part of the tree, far more than a memory pass spends on an item.
constexpr size_t kMinParallelFaceTests = 512;

double Coordinate(const Point3& p, int axis) {
  return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

// Plane coordinates of a point in the frame of a flat point set.
struct PlanePoint {
  double u = 0.0;
  double v = 0.0;
  uint64_t index = 0;
};

double Cross2D(const PlanePoint& origin, const PlanePoint& a, const PlanePoint& b) {
  return (a.u - origin.u) * (b.v - origin.v) - (a.v - origin.v) * (b.u - origin.u);
}

}  // namespace hull_builder
}  // namespace

using hull_builder::Point3;
using hull_builder::Vector3;

HullBuilder::HullBuilder(std::span<const cgmath::Point3<double>> points) : points_(points) {
  double largest = 1.0;
  for (const Point3& p : points_) largest = std::max({largest, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
  tolerance_ = 1e-11 * largest;
}

std::vector<HullPlane> HullBuilder::LivePlanes() const {
  std::vector<HullPlane> planes;
  for (const HullFace& face : faces_) {
    if (face.live) planes.push_back({face.normal, face.offset});
  }
  return planes;
}

void HullBuilder::AppendEdges(const HullFace& face, std::vector<DirectedEdge>& edges) {
  edges.push_back({face.a, face.b});
  edges.push_back({face.b, face.c});
  edges.push_back({face.c, face.a});
}

bool HullBuilder::EachEdgeOnce(std::span<const DirectedEdge> sorted) {
  return std::ranges::adjacent_find(sorted) == sorted.end();
}

double HullBuilder::Height(const HullFace& face, uint64_t point) const {
  return cgmath::Dot(face.normal, cgmath::AsVector(points_[point])) - face.offset;
}

std::optional<std::vector<cgmath::Point3<double>>> HullBuilder::Build() {
  const Simplex simplex = FindInitialSimplex();
  const auto [s0, s1, s2, s3] = simplex.s;
  if (simplex.dimension == 1) return std::nullopt;
  if (simplex.dimension == 2) return SegmentHull(s0, s1);
  if (simplex.dimension == 3) return PlanarHull(s0, s1, s2);

  interior_point_ = cgmath::AsPoint((cgmath::AsVector(points_[s0]) + cgmath::AsVector(points_[s1]) +
                                     cgmath::AsVector(points_[s2]) + cgmath::AsVector(points_[s3])) *
                                    0.25);
  if (!AddFace(s0, s1, s2) || !AddFace(s0, s1, s3) || !AddFace(s0, s2, s3) || !AddFace(s1, s2, s3)) {
    return std::nullopt;
  }
  LinkTetrahedron();
  std::vector<uint64_t> others;
  others.reserve(points_.size() - 4);
  for (uint64_t i = 0; i < points_.size(); ++i) {
    if (i != s0 && i != s1 && i != s2 && i != s3) others.push_back(i);
  }
  AssignConflicts(others, 0);

  uint64_t added = 0;
  while (const std::optional<uint64_t> face = NextPendingFace()) {
    if (!AddEyePoint(*face)) return std::nullopt;
    // Every added point leaves the conflict lists for good, so more additions than points means a loop.
    if (++added > points_.size()) return std::nullopt;
  }
  std::optional<std::vector<Point3>> vertices = ExtractVertices();
  if (vertices) three_dimensional_ = true;
  return vertices;
}

// The dimension 1 to 4 of the point set within the tolerance, with the points that span it: the first of equals
// is taken throughout, so the result does not depend on anything but the order of the points.
HullBuilder::Simplex HullBuilder::FindInitialSimplex() const {
  Simplex simplex;
  const uint64_t count = points_.size();
  if (count == 0) return simplex;
  uint64_t s0 = 0;
  uint64_t s1 = 0;
  for (uint64_t i = 1; i < count; ++i) {
    if (points_[i].x < points_[s0].x) s0 = i;
    if (points_[i].x > points_[s1].x) s1 = i;
  }
  if (cgmath::Distance(points_[s0], points_[s1]) <= tolerance_) {
    double farthest = -1.0;
    for (uint64_t i = 0; i < count; ++i) {
      const double distance = cgmath::Distance(points_[i], points_[s0]);
      if (distance > farthest) {
        farthest = distance;
        s1 = i;
      }
    }
    if (farthest <= tolerance_) return simplex;
  }

  const Vector3 u = (points_[s1] - points_[s0]) / cgmath::Distance(points_[s1], points_[s0]);
  std::optional<uint64_t> s2;
  double best = tolerance_;
  for (uint64_t i = 0; i < count; ++i) {
    const double distance = cgmath::Length(cgmath::Cross(points_[i] - points_[s0], u));
    if (distance > best) {
      best = distance;
      s2 = i;
    }
  }
  simplex.s[0] = s0;
  simplex.s[1] = s1;
  if (!s2) {
    simplex.dimension = 2;
    return simplex;
  }
  simplex.s[2] = *s2;

  Vector3 normal = cgmath::Cross(points_[s1] - points_[s0], points_[*s2] - points_[s0]);
  normal /= cgmath::Length(normal);
  std::optional<uint64_t> s3;
  best = tolerance_;
  for (uint64_t i = 0; i < count; ++i) {
    const double distance = std::abs(cgmath::Dot(normal, points_[i] - points_[s0]));
    if (distance > best) {
      best = distance;
      s3 = i;
    }
  }
  if (!s3) {
    simplex.dimension = 3;
    return simplex;
  }
  simplex.s[3] = *s3;
  simplex.dimension = 4;
  return simplex;
}

std::vector<cgmath::Point3<double>> HullBuilder::SegmentHull(uint64_t s0, uint64_t s1) const {
  const Vector3 u = (points_[s1] - points_[s0]) / cgmath::Distance(points_[s1], points_[s0]);
  uint64_t low = 0;
  uint64_t high = 0;
  double low_value = cgmath::Dot(u, points_[0] - points_[s0]);
  double high_value = low_value;
  for (uint64_t i = 1; i < points_.size(); ++i) {
    const double value = cgmath::Dot(u, points_[i] - points_[s0]);
    if (value < low_value) {
      low_value = value;
      low = i;
    }
    if (value > high_value) {
      high_value = value;
      high = i;
    }
  }
  return {points_[std::min(low, high)], points_[std::max(low, high)]};
}

// A monotone chain in the plane of the set. A point within the tolerance band of the line through its neighbours
// is no corner and is dropped.
std::vector<cgmath::Point3<double>> HullBuilder::PlanarHull(uint64_t s0, uint64_t s1, uint64_t s2) const {
  using hull_builder::PlanePoint;
  const Vector3 u = (points_[s1] - points_[s0]) / cgmath::Distance(points_[s1], points_[s0]);
  const Vector3 normal = cgmath::Cross(u, points_[s2] - points_[s0]);
  Vector3 v = cgmath::Cross(normal, u);
  v /= cgmath::Length(v);
  std::vector<PlanePoint> sorted;
  sorted.reserve(points_.size());
  for (uint64_t i = 0; i < points_.size(); ++i) {
    const Vector3 offset = points_[i] - points_[s0];
    sorted.push_back({cgmath::Dot(u, offset), cgmath::Dot(v, offset), i});
  }
  std::ranges::sort(sorted,
                    [](const PlanePoint& a, const PlanePoint& b) { return a.u < b.u || (a.u == b.u && a.v < b.v); });

  std::vector<uint64_t> corners;
  auto chain_pass = [&](auto begin, auto end) {
    std::vector<PlanePoint> chain;
    for (auto it = begin; it != end; ++it) {
      const PlanePoint& w = *it;
      while (chain.size() >= 2) {
        const PlanePoint& c = chain.back();
        const PlanePoint& e = chain[chain.size() - 2];
        if (hull_builder::Cross2D(e, c, w) > tolerance_ * std::hypot(w.u - e.u, w.v - e.v)) break;
        chain.pop_back();
      }
      chain.push_back(w);
    }
    chain.pop_back();  // it starts the other pass
    for (const PlanePoint& p : chain) corners.push_back(p.index);
  };
  chain_pass(sorted.begin(), sorted.end());
  chain_pass(sorted.rbegin(), sorted.rend());

  std::ranges::sort(corners);
  corners.erase(std::ranges::unique(corners).begin(), corners.end());
  std::vector<Point3> hull;
  hull.reserve(corners.size());
  for (const uint64_t index : corners) hull.push_back(points_[index]);
  return hull;
}

bool HullBuilder::AddFace(uint64_t a, uint64_t b, uint64_t c) {
  Vector3 normal = cgmath::Cross(points_[b] - points_[a], points_[c] - points_[a]);
  const double length_squared = cgmath::LengthSquared(normal);
  const double length = std::sqrt(length_squared);
  if (!(length_squared > 0.0) || !std::isfinite(length)) return false;
  normal /= length;
  double offset = cgmath::Dot(normal, cgmath::AsVector(points_[a]));
  const double interior = cgmath::Dot(normal, cgmath::AsVector(interior_point_));
  if (interior > offset) {
    std::swap(b, c);
    normal = -normal;
    offset = -offset;
  }
  if (!(cgmath::Dot(normal, cgmath::AsVector(interior_point_)) - offset < -tolerance_)) return false;
  const uint64_t index = faces_.size();
  if (!keeps_neighbours_) {
    edge_faces_[{a, b}] = index;
    edge_faces_[{b, c}] = index;
    edge_faces_[{c, a}] = index;
  }
  faces_.push_back({a, b, c, normal, offset, {}, {}, true, 0});
  return true;
}

std::optional<uint64_t> HullBuilder::FaceAcross(uint64_t face, int j) const {
  const HullFace& seen = faces_[face];
  if (keeps_neighbours_) return seen.across[j];
  const uint64_t corners[3] = {seen.a, seen.b, seen.c};
  const uint64_t* found = edge_faces_.Find({corners[(j + 1) % 3], corners[j]});
  return found == nullptr ? std::nullopt : std::optional<uint64_t>(*found);
}

void HullBuilder::KeepLastFacesFromNow() {
  keeps_neighbours_ = false;
  for (uint64_t f = 0; f < faces_.size(); ++f) {
    edge_faces_[{faces_[f].a, faces_[f].b}] = f;
    edge_faces_[{faces_[f].b, faces_[f].c}] = f;
    edge_faces_[{faces_[f].c, faces_[f].a}] = f;
  }
}

namespace {
namespace hull_builder {

// The slot of the directed edge from → to among the face's edges a→b, b→c, c→a, or -1.
int EdgeSlot(const HullFace& face, uint64_t from, uint64_t to) {
  if (face.a == from && face.b == to) return 0;
  if (face.b == from && face.c == to) return 1;
  if (face.c == from && face.a == to) return 2;
  return -1;
}

}  // namespace hull_builder
}  // namespace

void HullBuilder::LinkTetrahedron() {
  for (uint64_t f = 0; f < faces_.size(); ++f) {
    const uint64_t corners[3] = {faces_[f].a, faces_[f].b, faces_[f].c};
    for (int j = 0; j < 3; ++j) {
      const auto opposite = std::ranges::find_if(faces_, [&](const HullFace& other) {
        return hull_builder::EdgeSlot(other, corners[(j + 1) % 3], corners[j]) >= 0;
      });
      if (opposite == faces_.end()) return KeepLastFacesFromNow();
      faces_[f].across[j] = static_cast<uint64_t>(opposite - faces_.begin());
    }
  }
  if (!ClosesByNeighbours()) KeepLastFacesFromNow();
}

bool HullBuilder::IsSimpleHorizon(std::span<const SeenEdge> horizon) {
  // The horizon is sorted by edge, so its starts ascend.
  std::vector<uint64_t>& ends = end_scratch_;
  ends.clear();
  for (size_t i = 0; i < horizon.size(); ++i) {
    if (i > 0 && horizon[i - 1].edge.first == horizon[i].edge.first) return false;
    ends.push_back(horizon[i].edge.second);
  }
  std::ranges::sort(ends);
  for (size_t i = 0; i < horizon.size(); ++i) {
    if (ends[i] != horizon[i].edge.first) return false;
  }
  return true;
}

// New face k is (a, b, eye) over horizon edge k = a→b; b→eye meets the new face whose horizon edge starts at b.
void HullBuilder::LinkCone(std::span<const SeenEdge> horizon, uint64_t first_face) {
  for (size_t k = 0; k < horizon.size(); ++k) {
    const auto [a, b] = horizon[k].edge;
    const uint64_t face = first_face + k;
    const uint64_t outside = horizon[k].across;
    const int slot = hull_builder::EdgeSlot(faces_[outside], b, a);
    if (slot < 0) return KeepLastFacesFromNow();
    faces_[outside].across[slot] = face;
    faces_[face].across[0] = outside;
    const auto next = std::ranges::lower_bound(horizon, b, {}, [](const SeenEdge& seen) { return seen.edge.first; });
    const uint64_t next_face = first_face + static_cast<uint64_t>(next - horizon.begin());
    faces_[face].across[1] = next_face;
    faces_[next_face].across[2] = face;
  }
}

void HullBuilder::AssignConflicts(std::span<const uint64_t> points, uint64_t start_face) {
  for (const uint64_t point : points) {
    for (uint64_t f = start_face; f < faces_.size(); ++f) {
      HullFace& face = faces_[f];
      if (!face.live || !(Height(face, point) > tolerance_)) continue;
      if (face.conflicts.empty()) pending_faces_.push(f);
      face.conflicts.push_back(point);
      break;
    }
  }
}

std::optional<uint64_t> HullBuilder::NextPendingFace() {
  while (!pending_faces_.empty()) {
    const uint64_t f = pending_faces_.top();
    if (faces_[f].live && !faces_[f].conflicts.empty()) return f;
    pending_faces_.pop();
  }
  return std::nullopt;
}

// Replaces the faces that the face's farthest conflict point sees by a fan from that point to their horizon.
bool HullBuilder::AddEyePoint(uint64_t face) {
  const HullFace& start = faces_[face];
  uint64_t eye = start.conflicts.front();
  double farthest = Height(start, eye);
  for (const uint64_t point : start.conflicts) {
    const double height = Height(start, point);
    if (height > farthest) {
      farthest = height;
      eye = point;
    }
  }

  ++visit_stamp_;
  std::vector<uint64_t>& visible = visible_scratch_;
  visible.assign(1, face);
  faces_[face].visit_stamp = visit_stamp_;
  for (size_t i = 0; i < visible.size(); ++i) {
    for (int j = 0; j < 3; ++j) {
      const std::optional<uint64_t> found = FaceAcross(visible[i], j);
      if (!found) continue;
      HullFace& neighbour = faces_[*found];
      if (!neighbour.live || neighbour.visit_stamp == visit_stamp_) continue;
      neighbour.visit_stamp = visit_stamp_;
      if (Height(neighbour, eye) > tolerance_) visible.push_back(*found);
    }
  }

  std::vector<SeenEdge>& edges = edge_scratch_;
  edges.clear();
  for (const uint64_t f : visible) {
    const HullFace& seen = faces_[f];
    edges.push_back({{seen.a, seen.b}, seen.across[0]});
    edges.push_back({{seen.b, seen.c}, seen.across[1]});
    edges.push_back({{seen.c, seen.a}, seen.across[2]});
  }
  std::ranges::sort(edges, {}, &SeenEdge::edge);
  std::vector<uint64_t>& orphans = orphan_scratch_;
  orphans.clear();
  for (const uint64_t f : visible) {
    HullFace& visible_face = faces_[f];
    visible_face.live = false;
    for (const uint64_t point : visible_face.conflicts) {
      if (point != eye) orphans.push_back(point);
    }
    visible_face.conflicts.clear();
    visible_face.conflicts.shrink_to_fit();
  }

  // The new faces follow the horizon edges in ascending order, which fixes the order of every later step.
  const uint64_t first_new_face = faces_.size();
  if (std::ranges::adjacent_find(edges, {}, &SeenEdge::edge) != edges.end()) return false;
  std::vector<SeenEdge>& horizon = horizon_scratch_;
  horizon.clear();
  for (const SeenEdge& seen : edges) {
    if (!std::ranges::binary_search(edges, DirectedEdge{seen.edge.second, seen.edge.first}, {}, &SeenEdge::edge)) {
      horizon.push_back(seen);
    }
  }
  if (keeps_neighbours_ && !IsSimpleHorizon(horizon)) KeepLastFacesFromNow();
  for (const SeenEdge& seen : horizon) {
    if (!AddFace(seen.edge.first, seen.edge.second, eye)) return false;
    // A face turned the other way pairs its horizon edge twice.
    if (keeps_neighbours_ && faces_.back().b != seen.edge.second) KeepLastFacesFromNow();
  }
  if (faces_.size() == first_new_face) return false;
  if (keeps_neighbours_) LinkCone(horizon, first_new_face);
  AssignConflicts(orphans, first_new_face);
  return true;
}

namespace {
namespace hull_builder {

// Whether holds(face number, edge slot, from, to) for every edge from → to of every live face.
template <typename Holds>
bool EveryLiveEdge(std::span<const HullFace> faces, const Holds& holds) {
  for (uint64_t f = 0; f < faces.size(); ++f) {
    const HullFace& face = faces[f];
    if (!face.live) continue;
    const uint64_t corners[3] = {face.a, face.b, face.c};
    for (int j = 0; j < 3; ++j) {
      if (!holds(f, j, corners[j], corners[(j + 1) % 3])) return false;
    }
  }
  return true;
}

}  // namespace hull_builder
}  // namespace

bool HullBuilder::ClosesByNeighbours() const {
  return hull_builder::EveryLiveEdge(faces_, [&](uint64_t f, int j, uint64_t from, uint64_t to) {
    const HullFace& other = faces_[faces_[f].across[j]];
    const int slot = hull_builder::EdgeSlot(other, to, from);
    return other.live && slot >= 0 && other.across[slot] == f;
  });
}

// The live faces must close into a surface whose every edge has exactly one opposite, and no point may lie
// noticeably above any face.
bool HullBuilder::ClosesByLastFaces() const {
  return hull_builder::EveryLiveEdge(faces_, [&](uint64_t f, int, uint64_t from, uint64_t to) {
    const uint64_t* own = edge_faces_.Find({from, to});
    if (own == nullptr || *own != f) return false;
    const uint64_t* opposite = edge_faces_.Find({to, from});
    return opposite != nullptr && faces_[*opposite].live;
  });
}

bool HullBuilder::ClosesBySortedEdges() const {
  std::vector<DirectedEdge> edges;
  edges.reserve(3 * faces_.size());
  for (const HullFace& face : faces_) {
    if (face.live) AppendEdges(face, edges);
  }
  std::ranges::sort(edges);
  if (!EachEdgeOnce(edges)) return false;
  return std::ranges::all_of(edges, [&](const DirectedEdge& edge) {
    return std::ranges::binary_search(edges, DirectedEdge{edge.second, edge.first});
  });
}

std::optional<std::vector<cgmath::Point3<double>>> HullBuilder::ExtractVertices() {
  if (!(keeps_neighbours_ && ClosesByNeighbours())) {
    if (keeps_neighbours_) KeepLastFacesFromNow();
    if (!ClosesByLastFaces() && !ClosesBySortedEdges()) return std::nullopt;
  }
  BuildPointTree();
  std::vector<uint64_t> live;
  std::vector<bool> used(points_.size(), false);
  for (uint64_t f = 0; f < faces_.size(); ++f) {
    const HullFace& face = faces_[f];
    if (!face.live) continue;
    live.push_back(f);
    used[face.a] = used[face.b] = used[face.c] = true;
  }
  // Each face's test walks the tree on its own, so the faces are tested side by side.
  std::atomic<bool> supported = true;
  parallel::ParallelFor(live.size(), hull_builder::kMinParallelFaceTests, [&](size_t begin, size_t end) {
    std::vector<uint64_t> stack;
    for (size_t i = begin; i < end && supported.load(std::memory_order_relaxed); ++i) {
      if (!IsSupportingFace(faces_[live[i]], stack)) supported.store(false, std::memory_order_relaxed);
    }
  });
  if (!supported) return std::nullopt;
  std::vector<Point3> vertices;
  for (uint64_t i = 0; i < points_.size(); ++i) {
    if (used[i]) vertices.push_back(points_[i]);
  }
  return vertices;
}

void HullBuilder::BuildPointTree() {
  tree_points_.assign(points_.begin(), points_.end());
  Vector3 sum{0, 0, 0};
  for (const Point3& p : points_) sum += cgmath::AsVector(p);
  points_centre_ = cgmath::AsPoint(sum / static_cast<double>(points_.size()));
  tree_.clear();
  tree_.reserve(points_.size() / 8 + 1);
  BuildTreeNode(0, points_.size());
}

void HullBuilder::BuildTreeNode(uint64_t first, uint64_t end) {
  Point3 low = tree_points_[first];
  Point3 high = low;
  for (uint64_t i = first; i < end; ++i) {
    const Point3& p = tree_points_[i];
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  const uint64_t node = tree_.size();
  const Vector3 extent = high - low;
  tree_.push_back({(cgmath::AsVector(low) + cgmath::AsVector(high)) * 0.5, extent * 0.5, {}, first, end, 0});
  tree_.back().slab = SlabOf(tree_.back().centre, first, end);
  if (end - first <= hull_builder::kTreeLeafPoints) return;

  const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
  const uint64_t median = first + (end - first) / 2;
  std::nth_element(tree_points_.begin() + static_cast<std::ptrdiff_t>(first),
                   tree_points_.begin() + static_cast<std::ptrdiff_t>(median),
                   tree_points_.begin() + static_cast<std::ptrdiff_t>(end), [&](const Point3& a, const Point3& b) {
                     return hull_builder::Coordinate(a, axis) < hull_builder::Coordinate(b, axis);
                   });
  BuildTreeNode(first, median);
  tree_[node].right = tree_.size();
  BuildTreeNode(median, end);
}

// The slab along the direction from the points' centre to the node's centre. Points on a curved hull surface lie
// in a thin slab along that direction, where their box is as deep as it is wide; the closer the direction is to
// the surface's normal there, the thinner the slab.
PointSlab HullBuilder::SlabOf(const Vector3& centre, uint64_t first, uint64_t end) const {
  PointSlab slab;
  const Vector3 outward = centre - cgmath::AsVector(points_centre_);
  const double length = cgmath::Length(outward);
  if (!(length > 0.0) || !std::isfinite(length)) return slab;
  slab.axis = outward / length;
  slab.low = slab.high = cgmath::Dot(slab.axis, tree_points_[first] - cgmath::AsPoint(centre));
  for (uint64_t i = first; i < end; ++i) {
    const Vector3 offset = tree_points_[i] - cgmath::AsPoint(centre);
    const double along = cgmath::Dot(slab.axis, offset);
    slab.low = std::min(slab.low, along);
    slab.high = std::max(slab.high, along);
    slab.radius = std::max(slab.radius, cgmath::Length(offset - slab.axis * along));
  }
  return slab;
}

bool HullBuilder::IsSupportingFace(const HullFace& face, std::vector<uint64_t>& stack) const {
  const Vector3& n = face.normal;
  stack.assign(1, 0);
  while (!stack.empty()) {
    const PointTreeNode& node = tree_[stack.back()];
    const uint64_t index = stack.back();
    stack.pop_back();
    // The highest any point of the node can lie above the face's plane, by its box and by its slab.
    const double centre_height = cgmath::Dot(n, node.centre) - face.offset;
    const double box_reach = centre_height + std::abs(n.x) * node.half_extents.x + std::abs(n.y) * node.half_extents.y +
                             std::abs(n.z) * node.half_extents.z;
    if (tolerance_ >= box_reach) continue;
    if (const PointSlab& slab = node.slab; slab.radius >= 0.0) {
      const double along = cgmath::Dot(n, slab.axis);
      const double slab_reach = centre_height + std::max(along * slab.low, along * slab.high) +
                                cgmath::Length(n - slab.axis * along) * slab.radius;
      if (tolerance_ >= slab_reach) continue;
    }
    if (node.end - node.first > hull_builder::kTreeLeafPoints) {
      stack.push_back(node.right);
      stack.push_back(index + 1);
      continue;
    }
    // Every point of the leaf is tested, without a branch per point, as the leaf's points lie side by side.
    bool above = false;
    for (uint64_t i = node.first; i < node.end; ++i) {
      above |= cgmath::Dot(n, cgmath::AsVector(tree_points_[i])) - face.offset > 2 * tolerance_;
    }
    if (above) return false;
  }
  return true;
}

}  // namespace model::detail
