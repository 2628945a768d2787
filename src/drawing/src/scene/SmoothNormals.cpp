// Smooth vertex normals: corners on smooth edges joined by a union-find that tracks relative orientation.
#include "drawing/scene/SmoothNormals.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>

#include "foundation/geometry/PolygonNormal.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/StableSortByKey.h"
#include "foundation/parallel/UnsetVector.h"
#include "foundation/parallel/WorkerPool.h"
#include "model/Edge.h"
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

// Faces read together by one worker when many are added at once.
constexpr size_t kFacesPerChunk = 8192;

// Faces with more corners than this on smooth edges keep them in point order, found by halving rather than scanned.
constexpr uint32_t kCornerScanLimit = 16;

// Runs `work` on this thread while `release` gives memory back on another, when the memory is `large` enough that
// its pages cost as much to return as a serial pass; otherwise one after the other.
template <typename Work, typename Release>
void WhileReleasing(bool large, const Work& work, const Release& release) {
  if (!large) {
    work();
    release();
    return;
  }
  parallel::WorkerPool::Shared().Run(2, [&](size_t task) {
    if (task == 0) {
      work();
    } else {
      release();
    }
  });
}

// Lexical order of exact coordinates; +0.0 and -0.0 neither precede nor follow each other, as they compare equal.
bool PointLess(const cgmath::Point3<double>& a, const cgmath::Point3<double>& b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

}  // namespace

void SmoothNormals::AddFace(const model::Face& face, const cgmath::Vector3<double>& normal) {
  const auto face_index = static_cast<uint32_t>(face_normals_.size());
  face_normals_.push_back(normal);
  if (state_.expired()) state_ = face.GetState();
  AppendEdgeUseRecords(face, normal, face_index, smooth_uses_, edge_uses_);
  face_ids_.push_back(face.GetId().GetValue());
}

void SmoothNormals::AddFaces(std::span<const model::Face> faces,
                             const std::function<const cgmath::Vector3<double>&(size_t)>& normal_of) {
  const size_t chunks = (faces.size() + kFacesPerChunk - 1) / kFacesPerChunk;
  if (chunks < 2) {
    for (size_t i = 0; i < faces.size(); ++i) AddFace(faces[i], normal_of(i));
    return;
  }
  // A face's records depend on nothing but the face and its index: chunks make theirs side by side, with the faces'
  // normals and ids, and join them in order side by side too.
  const auto base = static_cast<uint32_t>(face_normals_.size());
  if (state_.expired()) state_ = faces.front().GetState();
  GrowFaceLists(faces.size());
  std::vector<parallel::UnsetVector<EdgeUseRecord>> records(chunks);
  parallel::WorkerPool::Shared().Run(chunks, [&](size_t chunk) {
    std::vector<model::SmoothEdgeUse> scratch;
    const size_t end = std::min(faces.size(), (chunk + 1) * kFacesPerChunk);
    for (size_t i = chunk * kFacesPerChunk; i < end; ++i) {
      const cgmath::Vector3<double>& normal = normal_of(i);
      face_normals_[base + i] = normal;
      face_ids_[base + i] = faces[i].GetId().GetValue();
      AppendEdgeUseRecords(faces[i], normal, base + static_cast<uint32_t>(i), scratch, records[chunk]);
    }
  });
  JoinRecords(records, 0);
}

void SmoothNormals::AddFaces(std::span<const model::Face> faces,
                             const std::function<const cgmath::Vector3<double>&(size_t)>& normal_of,
                             std::span<FaceRun> runs) {
  if (faces.empty()) return;
  const auto base = static_cast<uint32_t>(face_normals_.size());
  if (state_.expired()) state_ = faces.front().GetState();
  GrowFaceLists(faces.size());
  parallel::ParallelFor(faces.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      face_normals_[base + i] = normal_of(i);
      face_ids_[base + i] = faces[i].GetId().GetValue();
    }
  });
  std::vector<parallel::UnsetVector<EdgeUseRecord>> records;
  records.reserve(runs.size());
  for (FaceRun& run : runs) records.push_back(std::exchange(run.records_, {}));
  JoinRecords(records, base);
}

void SmoothNormals::FaceRun::Add(const model::Face& face, const cgmath::Vector3<double>& normal, size_t position,
                                 std::span<const model::SmoothEdgeUse> uses) {
  AppendEdgeUseRecordsOf(face, normal, static_cast<uint32_t>(position), uses, records_);
}

void SmoothNormals::GrowFaceLists(size_t count) {
  const size_t size = face_normals_.size() + count;
  parallel::ReserveMapped(face_normals_, size);
  face_normals_.resize(size);
  parallel::ReserveMapped(face_ids_, size);
  face_ids_.resize(size);
}

void SmoothNormals::JoinRecords(std::span<parallel::UnsetVector<EdgeUseRecord>> lists, uint32_t base) {
  std::vector<size_t> starts(lists.size() + 1, edge_uses_.size());
  for (size_t list = 0; list < lists.size(); ++list) starts[list + 1] = starts[list] + lists[list].size();
  parallel::ReserveMapped(edge_uses_, starts.back());
  edge_uses_.resize(starts.back());
  parallel::WorkerPool::Shared().Run(lists.size(), [&](size_t list) {
    auto into = edge_uses_.begin() + static_cast<ptrdiff_t>(starts[list]);
    for (EdgeUseRecord record : lists[list]) {
      record.face_index += base;
      *into++ = record;
    }
    lists[list] = {};
  });
}

void SmoothNormals::AppendEdgeUseRecords(const model::Face& face, const cgmath::Vector3<double>& normal,
                                         uint32_t face_index, std::vector<model::SmoothEdgeUse>& scratch,
                                         parallel::UnsetVector<EdgeUseRecord>& records) {
  scratch.clear();
  face.AppendSmoothEdgeUses(scratch);
  AppendEdgeUseRecordsOf(face, normal, face_index, scratch, records);
}

void SmoothNormals::AppendEdgeUseRecordsOf(const model::Face& face, const cgmath::Vector3<double>& normal,
                                           uint32_t face_index, std::span<const model::SmoothEdgeUse> uses,
                                           parallel::UnsetVector<EdgeUseRecord>& records) {
  // Only smooth edges join corners; a model without any then sorts nothing.
  std::vector<model::Loop> loops;  // read only for a hole with a smooth edge
  std::optional<std::pair<uint32_t, bool>> hole_turn;
  for (const model::SmoothEdgeUse& use : uses) {
    bool turns_with_face = false;
    if (use.loop > 0) {
      if (!hole_turn || hole_turn->first != use.loop) {
        if (loops.empty()) loops = face.GetLoops();
        hole_turn.emplace(use.loop, InnerLoopTurnsWithFace(loops[use.loop].GetEdgeUses(), normal));
      }
      turns_with_face = hole_turn->second;
    }
    records.push_back({use.edge.GetValue(), face_index, use.reversed != turns_with_face});
  }
}

std::pair<uint32_t, bool> SmoothNormals::RootOf(uint32_t node) const {
  uint32_t root = node;
  bool parity = false;
  while (ParentOf(node_links_[root]) != root) {
    parity = parity != ParityOf(node_links_[root]);
    root = ParentOf(node_links_[root]);
  }
  return {root, parity};
}

std::pair<uint32_t, bool> SmoothNormals::FindRoot(uint32_t node) {
  const auto [root, parity] = RootOf(node);
  // Hang every node of the path straight under the root, with its parity relative to the root.
  uint32_t current = node;
  bool to_root = parity;
  while (ParentOf(node_links_[current]) != current) {
    const uint32_t next = ParentOf(node_links_[current]);
    const bool to_next = ParityOf(node_links_[current]);
    node_links_[current] = Link(root, to_root);
    to_root = to_root != to_next;
    current = next;
  }
  return {root, parity};
}

void SmoothNormals::Join(uint32_t a, uint32_t b, bool opposite) {
  const auto [root_a, parity_a] = FindRoot(a);
  const auto [root_b, parity_b] = FindRoot(b);
  if (root_a == root_b) return;
  node_links_[root_b] = Link(root_a, (parity_a != parity_b) != opposite);
}

void SmoothNormals::ResetNodes() {
  parallel::ParallelFor(node_links_.size(), [&](size_t begin, size_t end) {
    for (size_t node = begin; node < end; ++node) node_links_[node] = Link(static_cast<uint32_t>(node), false);
  });
}

template <typename EachJoin>
bool SmoothNormals::JoinInParallel(size_t runs, const EachJoin& each_join) {
  // Each link changes by compare-and-swap only: a root is hung under a root of lower number, so no cycle forms, and
  // a node on a path is hung under an ancestor with the parity it has to it, which later joins never change.
  const auto load = [&](uint32_t node) { return std::atomic_ref(node_links_[node]).load(std::memory_order_acquire); };
  const auto find = [&](uint32_t node) {
    bool parity = false;
    for (;;) {
      const uint32_t link = load(node);
      const uint32_t parent = ParentOf(link);
      if (parent == node) return std::pair(node, parity);
      const uint32_t above = load(parent);
      if (ParentOf(above) != parent) {
        uint32_t expected = link;
        std::atomic_ref(node_links_[node])
            .compare_exchange_weak(expected, Link(ParentOf(above), ParityOf(link) != ParityOf(above)),
                                   std::memory_order_acq_rel, std::memory_order_relaxed);
      }
      parity = parity != ParityOf(link);
      node = parent;
    }
  };
  parallel::ParallelFor(runs, [&](size_t begin, size_t end) {
    each_join(begin, end, [&](uint32_t a, uint32_t b, bool opposite) {
      for (;;) {
        auto [root_a, parity_a] = find(a);
        auto [root_b, parity_b] = find(b);
        if (root_a == root_b) return;
        if (root_a > root_b) std::swap(root_a, root_b);
        uint32_t expected = Link(root_b, false);
        if (std::atomic_ref(node_links_[root_b])
                .compare_exchange_strong(expected, Link(root_a, (parity_a != parity_b) != opposite),
                                         std::memory_order_acq_rel, std::memory_order_relaxed)) {
          return;
        }
      }
    });
  });
  // One pass joins in order and drops a join that contradicts the parities of earlier ones; which ones a parallel
  // pass dropped depends on timing, so when any join contradicts, the joins are made again in order.
  std::atomic<bool> consistent = true;
  parallel::ParallelFor(runs, [&](size_t begin, size_t end) {
    each_join(begin, end, [&](uint32_t a, uint32_t b, bool opposite) {
      const auto [root_a, parity_a] = RootOf(a);
      const auto [root_b, parity_b] = RootOf(b);
      if ((parity_a != parity_b) != opposite) consistent.store(false, std::memory_order_relaxed);
    });
  });
  return consistent.load();
}

void SmoothNormals::Compute() {
  if (!std::ranges::is_sorted(face_ids_)) {
    for (uint32_t i = 0; i < face_ids_.size(); ++i) face_index_by_id_.try_emplace(face_ids_[i], i);
  }
  // Stable, so the uses of one edge stay in the order their faces were added.
  parallel::StableSortByKey(edge_uses_, &EdgeUseRecord::edge_id);

  // Each smooth edge that two or more faces use, with its run of uses and where its asks start.
  struct SmoothRun {
    const EdgeUseRecord* first;
    const EdgeUseRecord* last;
    size_t first_ask;
  };
  std::vector<SmoothRun> smooth_runs;
  // Each run holds two uses at least: sized once instead of grown.
  parallel::ReserveMapped(smooth_runs, edge_uses_.size() / 2);
  size_t smooth_uses = 0;
  for (const EdgeUseRecord* use = edge_uses_.data(); use != edge_uses_.data() + edge_uses_.size();) {
    const EdgeUseRecord* const first = use;
    while (use != edge_uses_.data() + edge_uses_.size() && use->edge_id == first->edge_id) ++use;
    if (use - first < 2) continue;
    smooth_runs.push_back({first, use, 2 * smooth_uses});
    smooth_uses += static_cast<size_t>(use - first);
  }
  // Each use of a smooth edge asks for its face's corners at both ends of the edge, an end's asks side by side. The
  // ends are read from the model, edge by edge on several threads; every ask and end is written there, so their
  // arrays of a hundred megabytes are not filled first.
  parallel::UnsetVector<CornerAsk> asks = parallel::MappedUnset<CornerAsk>(2 * smooth_uses);
  parallel::UnsetVector<cgmath::Point3<double>> end_points =
      parallel::MappedUnset<cgmath::Point3<double>>(2 * smooth_runs.size());
  parallel::ParallelFor(smooth_runs.size(), [&](size_t begin, size_t end) {
    for (size_t r = begin; r < end; ++r) {
      const SmoothRun& run = smooth_runs[r];
      CornerAsk* ask = asks.data() + run.first_ask;
      const std::array<cgmath::Point3<double>, 2> ends =
          model::Edge::EndPositions(state_, model::EntityId(run.first->edge_id));
      for (uint32_t e = 0; e < 2; ++e) {
        const auto at = static_cast<uint32_t>(2 * r + e);
        end_points[at] = ends[e];
        for (const EdgeUseRecord* use = run.first; use != run.last; ++use) *ask++ = {use->face_index, at};
      }
    }
  });
  parallel::UnsetVector<uint32_t> node_of_ask = MakeCornerNodes(asks, end_points);
  const bool large = asks.size() >= parallel::kMinItems;
  // At each end, the corners of the edge's faces join the first one's.
  const auto each_join = [&](size_t begin, size_t end, const auto& join) {
    for (size_t r = begin; r < end; ++r) {
      const SmoothRun& run = smooth_runs[r];
      const auto uses = static_cast<size_t>(run.last - run.first);
      for (size_t end_start = run.first_ask; end_start < run.first_ask + 2 * uses; end_start += uses) {
        for (size_t i = 1; i < uses; ++i) {
          join(node_of_ask[end_start], node_of_ask[end_start + i], run.first[i].flip == run.first->flip);
        }
      }
    }
  };
  WhileReleasing(
      large,
      [&] {
        if (large) {
          if (JoinInParallel(smooth_runs.size(), each_join)) return;
          ResetNodes();
        }
        each_join(0, smooth_runs.size(), [&](uint32_t a, uint32_t b, bool opposite) { Join(a, b, opposite); });
      },
      [&] {
        asks = {};
        end_points = {};
      });

  // Every node's root and orientation relative to it, found side by side: with the joins done the finds only read.
  // Each root's sum then gathers in its own normal's place, in face order.
  const size_t nodes = node_points_.size();
  parallel::UnsetVector<uint32_t> roots = parallel::MappedUnset<uint32_t>(nodes);
  parallel::UnsetVector<uint8_t> flips = parallel::MappedUnset<uint8_t>(nodes);
  parallel::ParallelFor(nodes, [&](size_t begin, size_t end) {
    for (size_t node = begin; node < end; ++node) {
      const auto [root, parity] = RootOf(static_cast<uint32_t>(node));
      roots[node] = root;
      flips[node] = parity ? 1 : 0;
    }
  });
  parallel::AssignInParallel<cgmath::Vector3<double>>(node_normals_, nodes, {});
  const auto face_nodes = [this](uint32_t face, const auto& visit) {
    for (uint32_t node = face_corner_start_[face]; node < face_corner_start_[face + 1]; ++node) visit(node, face);
  };
  const size_t faces = face_corner_start_.empty() ? 0 : face_corner_start_.size() - 1;
  // Each pass after the first writes only its own nodes and reads only roots, so it runs on several threads.
  const auto each_node_in_parallel = [&](const auto& visit) {
    parallel::ParallelFor(faces, [&](size_t begin, size_t end) {
      for (size_t face = begin; face < end; ++face) face_nodes(static_cast<uint32_t>(face), visit);
    });
  };
  // What only the joins needed goes meanwhile.
  WhileReleasing(
      large,
      [&] {
        for (uint32_t face = 0; face < faces; ++face) {
          face_nodes(face, [&](uint32_t node, uint32_t face_index) {
            node_normals_[roots[node]] += flips[node] != 0 ? -face_normals_[face_index] : face_normals_[face_index];
          });
        }
      },
      [&] {
        node_of_ask = {};
        smooth_runs = {};
        edge_uses_ = {};
        node_links_ = {};
      });
  const auto unit_normal = [this](uint32_t face, const cgmath::Vector3<double>& n) {
    const double length_squared = cgmath::LengthSquared(n);
    // Opposed normals that cancel out leave the face's own.
    return length_squared <= 1e-12 ? face_normals_[face] : n / std::sqrt(length_squared);
  };
  // Roots last: until then they hold the sums the other nodes read.
  each_node_in_parallel([&](uint32_t node, uint32_t face) {
    const uint32_t root = roots[node];
    if (root == node) return;
    node_normals_[node] = unit_normal(face, flips[node] != 0 ? -node_normals_[root] : node_normals_[root]);
  });
  each_node_in_parallel([&](uint32_t node, uint32_t face) {
    if (roots[node] == node) node_normals_[node] = unit_normal(face, node_normals_[node]);
  });
}

parallel::UnsetVector<uint32_t> SmoothNormals::MakeCornerNodes(std::span<const CornerAsk> asks,
                                                               std::span<const cgmath::Point3<double>> end_points) {
  const size_t faces = face_normals_.size();
  // The asks grouped by face; counted first, so that nothing grows on the way. Counted and placed side by side, each
  // face's asks land in any order and are put back into theirs below.
  std::vector<uint32_t> ask_start(faces + 1, 0);
  parallel::ParallelFor(asks.size(), [&](size_t begin, size_t end) {
    for (size_t ask = begin; ask < end; ++ask) {
      std::atomic_ref(ask_start[asks[ask].face_index + 1]).fetch_add(1, std::memory_order_relaxed);
    }
  });
  for (size_t face = 1; face <= faces; ++face) ask_start[face] += ask_start[face - 1];
  parallel::UnsetVector<uint32_t> by_face = parallel::MappedUnset<uint32_t>(asks.size());
  {
    std::vector<uint32_t> filled(ask_start.begin(), ask_start.end() - 1);
    parallel::ParallelFor(asks.size(), [&](size_t begin, size_t end) {
      for (size_t ask = begin; ask < end; ++ask) {
        const uint32_t slot = std::atomic_ref(filled[asks[ask].face_index]).fetch_add(1, std::memory_order_relaxed);
        by_face[slot] = static_cast<uint32_t>(ask);
      }
    });
  }
  // Each face numbers its own corners first, on several threads: one node per distinct point, in the order the
  // asks first name them, or in point order for many corners, so that a query finds its corner by halving.
  parallel::UnsetVector<uint32_t> node_of_ask = parallel::MappedUnset<uint32_t>(asks.size());
  std::vector<uint32_t> corner_count(faces);
  parallel::ParallelFor(faces, [&](size_t begin, size_t end) {
    for (size_t face = begin; face < end; ++face) {
      const std::span<uint32_t> group(by_face.data() + ask_start[face], ask_start[face + 1] - ask_start[face]);
      std::ranges::sort(group);
      const auto point_of = [&](uint32_t ask) -> const cgmath::Point3<double>& { return end_points[asks[ask].end]; };
      uint32_t corners = 0;
      if (group.size() > kCornerScanLimit) {
        std::ranges::stable_sort(group, PointLess, point_of);
        for (size_t i = 0; i < group.size(); ++i) {
          const bool same = i > 0 && point_of(group[i - 1]) == point_of(group[i]);
          node_of_ask[group[i]] = same ? node_of_ask[group[i - 1]] : corners++;
        }
      } else {
        for (size_t i = 0; i < group.size(); ++i) {
          const auto earlier = std::find_if(group.begin(), group.begin() + static_cast<ptrdiff_t>(i),
                                            [&](uint32_t other) { return point_of(other) == point_of(group[i]); });
          node_of_ask[group[i]] =
              earlier != group.begin() + static_cast<ptrdiff_t>(i) ? node_of_ask[*earlier] : corners++;
        }
      }
      corner_count[face] = corners;
    }
  });
  face_corner_start_.assign(faces + 1, static_cast<uint32_t>(node_points_.size()));
  for (size_t face = 0; face < faces; ++face)
    face_corner_start_[face + 1] = face_corner_start_[face] + corner_count[face];
  parallel::ReserveMapped(node_points_, face_corner_start_[faces]);
  node_points_.resize(face_corner_start_[faces]);
  parallel::ParallelFor(faces, [&](size_t begin, size_t end) {
    for (size_t face = begin; face < end; ++face) {
      // Backwards, so that each node keeps the point of the ask that made it (-0.0 and +0.0 are one point).
      for (uint32_t k = ask_start[face + 1]; k-- > ask_start[face];) {
        const uint32_t ask = by_face[k];
        node_of_ask[ask] += face_corner_start_[face];
        node_points_[node_of_ask[ask]] = end_points[asks[ask].end];
      }
    }
  });
  if (node_points_.size() > kMaxNodes) throw std::length_error("too many smooth corners");
  node_links_ = parallel::MappedUnset<uint32_t>(node_points_.size());
  ResetNodes();
  return node_of_ask;
}

cgmath::Vector3<double> SmoothNormals::NormalAtIndex(uint32_t face_index, const cgmath::Point3<double>& point) const {
  const auto begin = node_points_.begin() + face_corner_start_[face_index];
  const auto end = node_points_.begin() + face_corner_start_[face_index + 1];
  auto found = end;
  if (end - begin <= kCornerScanLimit) {
    found = std::find(begin, end, point);
  } else if (const auto at = std::lower_bound(begin, end, point, PointLess); at != end && *at == point) {
    found = at;
  }
  if (found == end) return face_normals_[face_index];
  return node_normals_[static_cast<size_t>(found - node_points_.begin())];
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
