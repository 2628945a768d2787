// Smooth vertex normals: corners on smooth edges joined by a union-find that tracks relative orientation.
#include "drawing/scene/SmoothNormals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "foundation/geometry/PolygonNormal.h"
#include "foundation/parallel/MapPages.h"
#include "model/EdgeUse.h"
#include "model/Face.h"
#include "model/Loop.h"
#include "model/Vertex.h"

namespace drawing {
namespace {

// A hole that turns the same way as its face is stored against the usual convention; its uses count flipped.
bool InnerLoopTurnsWithFace(const std::vector<model::EdgeUse>& uses, const cgmath::Vector3<double>& face_normal) {
  std::vector<cgmath::Point3<double>> points;
  points.reserve(uses.size());
  for (const model::EdgeUse& use : uses) points.push_back(use.GetStart().GetPosition());
  const std::optional<cgmath::Vector3<double>> normal = geometry::PolygonNormal(points);
  return normal && cgmath::Dot(*normal, face_normal) > 0;
}

// Faces with more corners than this on smooth edges are looked up in the corner map rather than scanned.
constexpr uint32_t kCornerScanLimit = 16;

// A finaliser that spreads every input bit over the whole word (splitmix64's).
uint64_t MixBits(uint64_t bits) {
  bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9ULL;
  bits = (bits ^ (bits >> 27)) * 0x94d049bb133111ebULL;
  return bits ^ (bits >> 31);
}

uint64_t HashCorner(const cgmath::Point3<double>& point, uint32_t face_index) {
  // Adding +0.0 turns -0.0 into +0.0, so both hash alike as they compare equal.
  uint64_t seed = face_index;
  for (const double c : {point.x + 0.0, point.y + 0.0, point.z + 0.0})
    seed = MixBits(seed ^ std::bit_cast<uint64_t>(c));
  return seed;
}

// Sets `values` to `count` copies of `value`. The arrays of a context of a million faces are tens of megabytes of
// fresh memory, whose pages the system maps in far faster when asked for all at once than one touch at a time.
template <typename T>
void AssignMapped(std::vector<T>& values, size_t count, const T& value) {
  if (values.capacity() < count) {
    values = {};  // its entries are overwritten: not worth copying into the new room
    parallel::ReserveMapped(values, count);
  }
  values.assign(count, value);
}

uint64_t HashTag(uint64_t hash) {
  return hash >> 32;
}

}  // namespace

void SmoothNormals::AddFace(const model::Face& face, const cgmath::Vector3<double>& normal) {
  const auto face_index = static_cast<uint32_t>(face_normals_.size());
  face_normals_.push_back(normal);
  bool outer = true;
  size_t face_corners = 0;
  const size_t smooth_uses_before = edge_uses_.size();
  for (const model::Loop& loop : face.GetLoops()) {
    const std::vector<model::EdgeUse> uses = loop.GetEdgeUses();
    const bool inner = !outer;
    outer = false;
    // Found at the loop's first smooth edge: most loops have none.
    std::optional<bool> turns_with_face;
    face_corners += uses.size();
    for (const model::EdgeUse& use : uses) {
      model::Edge edge = use.GetEdge();
      // Only smooth edges join corners; a model without any then sorts nothing.
      if (!edge.IsSmooth()) continue;
      if (!turns_with_face) turns_with_face = inner && InnerLoopTurnsWithFace(uses, normal);
      edge_uses_.push_back({edge.GetId().GetValue(), face_index, use.IsReversed() != *turns_with_face});
      edges_.push_back(std::move(edge));
    }
  }
  if (edge_uses_.size() > smooth_uses_before) smooth_face_corners_ += face_corners;
  face_ids_.push_back(face.GetId().GetValue());
}

size_t SmoothNormals::FindCornerSlot(const cgmath::Point3<double>& point, uint32_t face_index) const {
  const uint64_t hash = HashCorner(point, face_index);
  const size_t mask = corner_slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint64_t entry = corner_slots_[slot];
    if (entry == 0) return slot;
    const auto node = static_cast<uint32_t>(entry) - 1;
    if ((entry >> 32) == HashTag(hash) && node_face_[node] == face_index && node_points_[node] == point) return slot;
  }
}

void SmoothNormals::ReserveCorners(size_t count) {
  // At most two thirds full keeps the probe runs short.
  size_t capacity = 16;
  while (capacity / 3 * 2 < count) capacity *= 2;
  if (capacity <= corner_slots_.size()) return;
  // The nodes grow to `count` too; sized once, they are not copied as they grow.
  node_points_.reserve(count);
  node_face_.reserve(count);
  node_parent_.reserve(count);
  node_parity_.reserve(count);
  AssignMapped<uint64_t>(corner_slots_, capacity, 0);
  for (uint32_t node = 0; node < node_face_.size(); ++node) {
    const uint64_t hash = HashCorner(node_points_[node], node_face_[node]);
    corner_slots_[FindCornerSlot(node_points_[node], node_face_[node])] = (HashTag(hash) << 32) | (node + 1);
  }
}

uint32_t SmoothNormals::CornerNode(const cgmath::Point3<double>& point, uint32_t face_index) {
  size_t slot = FindCornerSlot(point, face_index);
  if (const uint64_t entry = corner_slots_[slot]; entry != 0) return static_cast<uint32_t>(entry) - 1;
  const auto node = static_cast<uint32_t>(node_face_.size());
  node_points_.push_back(point);
  node_face_.push_back(face_index);
  node_parent_.push_back(node);
  node_parity_.push_back(false);
  if (node_face_.size() > corner_slots_.size() / 3 * 2) {
    ReserveCorners(node_face_.size());
    return node;
  }
  corner_slots_[slot] = (HashTag(HashCorner(point, face_index)) << 32) | (node + 1);
  return node;
}

std::pair<uint32_t, bool> SmoothNormals::FindRoot(uint32_t node) {
  uint32_t root = node;
  bool parity = false;
  while (node_parent_[root] != root) {
    parity = parity != node_parity_[root];
    root = node_parent_[root];
  }
  // Hang every node of the path straight under the root, with its parity relative to the root.
  uint32_t current = node;
  bool to_root = parity;
  while (node_parent_[current] != current) {
    const uint32_t next = node_parent_[current];
    const bool to_next = node_parity_[current];
    node_parent_[current] = root;
    node_parity_[current] = to_root;
    to_root = to_root != to_next;
    current = next;
  }
  return {root, parity};
}

void SmoothNormals::Join(uint32_t a, uint32_t b, bool opposite) {
  const auto [root_a, parity_a] = FindRoot(a);
  const auto [root_b, parity_b] = FindRoot(b);
  if (root_a == root_b) return;
  node_parent_[root_b] = root_a;
  node_parity_[root_b] = (parity_a != parity_b) != opposite;
}

void SmoothNormals::JoinCornersAt(const cgmath::Point3<double>& point, const EdgeUseRecord* first,
                                  const EdgeUseRecord* last) {
  const uint32_t first_corner = CornerNode(point, first->face_index);
  for (const EdgeUseRecord* use = first + 1; use != last; ++use) {
    Join(first_corner, CornerNode(point, use->face_index), use->flip == first->flip);
  }
}

void SmoothNormals::Compute() {
  if (!std::ranges::is_sorted(face_ids_)) {
    for (uint32_t i = 0; i < face_ids_.size(); ++i) face_index_by_id_.try_emplace(face_ids_[i], i);
  }
  // Stable, so the uses of one edge stay in the order their faces were added.
  std::ranges::stable_sort(edge_uses_, {}, &EdgeUseRecord::edge_id);
  std::ranges::sort(edges_, {}, [](const model::Edge& edge) { return edge.GetId(); });
  const auto repeated = std::ranges::unique(edges_, {}, [](const model::Edge& edge) { return edge.GetId(); });
  edges_.erase(repeated.begin(), repeated.end());

  struct SmoothRun {
    const model::Edge* edge;
    const EdgeUseRecord* first;
    const EdgeUseRecord* last;
  };
  std::vector<SmoothRun> smooth_runs;
  size_t smooth_uses = 0;
  // Both lists are in id order: one walk pairs every edge with its run of uses.
  const EdgeUseRecord* use = edge_uses_.data();
  const EdgeUseRecord* const uses_end = use + edge_uses_.size();
  for (const model::Edge& edge : edges_) {
    const uint64_t id = edge.GetId().GetValue();
    while (use != uses_end && use->edge_id < id) ++use;
    const EdgeUseRecord* const first = use;
    while (use != uses_end && use->edge_id == id) ++use;
    if (use - first < 2 || !edge.IsSmooth()) continue;
    smooth_runs.push_back({&edge, first, use});
    smooth_uses += static_cast<size_t>(use - first);
  }
  // Each use of a smooth edge makes at most two corners, and no face more than it has: sized once.
  ReserveCorners(std::min(2 * smooth_uses, smooth_face_corners_));
  for (const SmoothRun& run : smooth_runs) {
    JoinCornersAt(run.edge->GetStartPosition(), run.first, run.last);
    JoinCornersAt(run.edge->GetEndPosition(), run.first, run.last);
  }

  // Each root's sum gathers in its own normal's place. Once every node has looked for its root, each hangs straight
  // under it with its orientation relative to it, so no list of roots or flips is needed.
  AssignMapped<cgmath::Vector3<double>>(node_normals_, node_face_.size(), {});
  for (uint32_t node = 0; node < node_face_.size(); ++node) {
    const auto [root, parity] = FindRoot(node);
    const cgmath::Vector3<double>& normal = face_normals_[node_face_[node]];
    node_normals_[root] += parity ? -normal : normal;
  }
  const auto unit_normal = [this](uint32_t node, const cgmath::Vector3<double>& n) {
    const double length_squared = cgmath::LengthSquared(n);
    // Opposed normals that cancel out leave the face's own.
    return length_squared <= 1e-12 ? face_normals_[node_face_[node]] : n / std::sqrt(length_squared);
  };
  // Roots last: until then they hold the sums the other nodes read.
  for (uint32_t node = 0; node < node_face_.size(); ++node) {
    const uint32_t root = node_parent_[node];
    if (root == node) continue;
    node_normals_[node] = unit_normal(node, node_parity_[node] ? -node_normals_[root] : node_normals_[root]);
  }
  for (uint32_t node = 0; node < node_face_.size(); ++node) {
    if (node_parent_[node] == node) node_normals_[node] = unit_normal(node, node_normals_[node]);
  }
  IndexCornersByFace();
}

void SmoothNormals::IndexCornersByFace() {
  face_corner_start_.assign(face_normals_.size() + 1, 0);
  for (const uint32_t face : node_face_) ++face_corner_start_[face + 1];
  for (size_t face = 1; face < face_corner_start_.size(); ++face) {
    face_corner_start_[face] += face_corner_start_[face - 1];
  }
  std::vector<uint32_t> filled(face_corner_start_.begin(), face_corner_start_.end() - 1);
  AssignMapped<cgmath::Point3<double>>(face_corner_points_, node_face_.size(), {});
  AssignMapped<cgmath::Vector3<double>>(face_corner_normals_, node_face_.size(), {});
  for (uint32_t node = 0; node < node_face_.size(); ++node) {
    const uint32_t slot = filled[node_face_[node]]++;
    face_corner_points_[slot] = node_points_[node];
    face_corner_normals_[slot] = node_normals_[node];
  }
}

cgmath::Vector3<double> SmoothNormals::NormalAtIndex(uint32_t face_index, const cgmath::Point3<double>& point) const {
  const uint32_t begin = face_corner_start_[face_index];
  const uint32_t end = face_corner_start_[face_index + 1];
  if (end - begin <= kCornerScanLimit) {
    for (uint32_t i = begin; i < end; ++i) {
      if (face_corner_points_[i] == point) return face_corner_normals_[i];
    }
    return face_normals_[face_index];
  }
  const uint64_t entry = corner_slots_[FindCornerSlot(point, face_index)];
  if (entry == 0) return face_normals_[face_index];
  return node_normals_[static_cast<uint32_t>(entry) - 1];
}

cgmath::Vector3<double> SmoothNormals::NormalAt(const cgmath::Point3<double>& point, const model::Face& face) const {
  const uint64_t id = face.GetId().GetValue();
  std::optional<uint32_t> face_index;
  if (!face_index_by_id_.empty()) {
    if (const auto entry = face_index_by_id_.find(id); entry != face_index_by_id_.end()) face_index = entry->second;
  } else if (const auto found = std::ranges::lower_bound(face_ids_, id); found != face_ids_.end() && *found == id) {
    face_index = static_cast<uint32_t>(found - face_ids_.begin());
  }
  if (!face_index) throw std::out_of_range("face has no smooth normals");
  return NormalAtIndex(*face_index, point);
}

}  // namespace drawing
