// Planning one definition's vertices, edges and faces.
#include "conversion/detail/GeometryPlan.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "conversion/detail/FaceTexturePlacement.h"
#include "conversion/detail/GeometryBuild.h"
#include "conversion/detail/Inches.h"
#include "conversion/detail/MergedVertices.h"
#include "foundation/geometry/PolygonNormal.h"

namespace openskp {
namespace {

// Positions in the plan of a definition's vertices or edges, by their ids in the file, added in ascending id order.
template <typename Made>
class BuiltById {
 public:
  explicit BuiltById(size_t count) {
    ids_.reserve(count);
    made_.reserve(count);
  }
  void Add(int64_t id, const Made& made) {
    ids_.push_back(id);
    made_.push_back(made);
  }
  const Made* Find(int64_t id) const {
    const auto at = std::ranges::lower_bound(ids_, id);
    return at == ids_.end() || *at != id ? nullptr : &made_[static_cast<size_t>(at - ids_.begin())];
  }

 private:
  std::vector<int64_t> ids_;
  std::vector<Made> made_;
};

// A planned edge, with the kept vertices it joins.
struct KeptEdge {
  uint32_t position = 0;
  int64_t start = 0;
  int64_t end = 0;
};

// A face's loops as planned edges and their directions, once they are found sound: every edge known, each loop
// closed and connected through at least three corners, the outer loop giving a normal. A use of an edge that merged
// away is left out; its neighbours meet at the vertex that stays.
class FaceLoops {
 public:
  bool Read(const SkpFace& face, const BuiltById<KeptEdge>& edges, const MergedVertices& merged,
            const SkpDefinition& definition) {
    loops.resize(face.loops.size());
    for (size_t l = 0; l < face.loops.size(); ++l) {
      std::vector<model::ContentEdgeUse>& loop = loops[l];
      loop.clear();
      starts_.clear();
      int64_t previous_end = 0;
      for (const RawEdgeUse& use : face.loops[l]) {
        if (use.direction != 1 && use.direction != -1) return false;
        const KeptEdge* edge = edges.Find(use.edge_id);
        if (!edge) {
          if (MergedAway(use.edge_id, merged, definition)) continue;
          return false;
        }
        const bool reversed = use.direction == -1;
        const int64_t start = reversed ? edge->end : edge->start;
        if (!starts_.empty() && start != previous_end) return false;
        previous_end = reversed ? edge->start : edge->end;
        starts_.push_back(start);
        loop.push_back({.edge = edge->position, .reversed = reversed});
      }
      if (starts_.size() < 3 || previous_end != starts_.front()) return false;
      if (l == 0 && !HasNormal(definition)) return false;
      std::ranges::sort(starts_);
      if (std::ranges::unique(starts_).begin() - starts_.begin() < 3) return false;
    }
    return !loops.empty();
  }

  std::vector<std::vector<model::ContentEdgeUse>> loops;

 private:
  static bool MergedAway(int64_t id, const MergedVertices& merged, const SkpDefinition& definition) {
    const auto edge = definition.edges.find(id);
    return edge != definition.edges.end() && merged.Kept(edge->second.start) == merged.Kept(edge->second.end) &&
           definition.vertices.contains(edge->second.start);
  }

  // The project file keeps no face whose outer loop gives no normal.
  bool HasNormal(const SkpDefinition& definition) {
    corners_.clear();
    for (const int64_t start : starts_) corners_.push_back(Metres(definition.vertices.at(start).position));
    return geometry::PolygonNormal(corners_).has_value();
  }

  std::vector<int64_t> starts_;
  std::vector<cgmath::Point3<double>> corners_;
};

// The kept vertices that only merged-away edges reached, ascending: nothing is left for them to join, and a vertex
// without edges would still stretch the bounds and be saved.
std::vector<int64_t> IsolatedByMerging(const SkpDefinition& definition, const MergedVertices& merged) {
  // Without merges, only an edge naming a vertex the definition lacks twice has its ends meet, and no such vertex
  // is planned.
  if (!merged.Merges()) return {};
  std::vector<int64_t> joined;
  std::vector<int64_t> merged_onto;
  for (const auto& [id, edge] : definition.edges) {
    const int64_t start = merged.Kept(edge.start), end = merged.Kept(edge.end);
    if (start == end) {
      merged_onto.push_back(start);
    } else {
      joined.push_back(start);
      joined.push_back(end);
    }
  }
  std::ranges::sort(joined);
  std::ranges::sort(merged_onto);
  std::vector<int64_t> isolated;
  std::ranges::unique_copy(merged_onto, std::back_inserter(isolated));
  std::erase_if(isolated, [&](int64_t id) { return std::ranges::binary_search(joined, id); });
  return isolated;
}

// Plans the faces after the vertices and edges, up to the first error.
void PlanFaces(const SkpDefinition& definition, const BuiltById<KeptEdge>& edges, const MergedVertices& merged,
               const std::unordered_map<int64_t, model::Material>& materials,
               const std::unordered_map<std::string, model::Layer>& layers, SkpGeometryPlan& plan) {
  plan.faces.reserve(definition.faces.size());
  plan.layers_to_find.reserve(definition.faces.size());
  FaceLoops face_loops;
  for (const auto& [id, face] : definition.faces) {
    if (!face_loops.Read(face, edges, merged, definition)) {
      ++plan.unreadable.faces;
      continue;
    }
    const auto front = ResolveSkpMaterial(materials, face.front_material_id, "face front", "the front of a face");
    if (!front) {
      plan.error = front.error();
      return;
    }
    const auto back = ResolveSkpMaterial(materials, face.back_material_id, "face back", "the back of a face");
    if (!back) {
      plan.error = back.error();
      return;
    }
    model::ContentFace& made = plan.faces.emplace_back();
    made.loop_count = static_cast<uint32_t>(face_loops.loops.size());
    for (const auto& loop : face_loops.loops) {
      plan.use_counts.push_back(static_cast<uint32_t>(loop.size()));
      plan.edge_uses.insert(plan.edge_uses.end(), loop.begin(), loop.end());
    }
    made.material = *front;
    const std::optional<std::array<double, 9>>* matrix = &face.front_texture_matrix;
    if (!made.material && *back) {
      made.material = *back;
      matrix = &face.back_texture_matrix;
    }
    made.uv_transform = SkpFaceTexturePlacement(*matrix, face.normal);
    made.hidden = face.hidden;
    const std::string* to_find = nullptr;
    if (!NamesNoSkpLayer(face.layer)) {
      if (const auto layer = layers.find(face.layer); layer != layers.end()) {
        made.layer = layer->second;
      } else {
        to_find = &face.layer;
      }
    }
    plan.layers_to_find.push_back(to_find);
  }
}

}  // namespace

SkpGeometryPlan PlanSkpGeometry(const SkpDefinition& definition,
                                const std::unordered_map<int64_t, model::Material>& materials,
                                const std::unordered_map<std::string, model::Layer>& layers) {
  SkpGeometryPlan plan;
  const MergedVertices merged(definition);
  const std::vector<int64_t> isolated = IsolatedByMerging(definition, merged);
  BuiltById<uint32_t> vertices(definition.vertices.size());
  plan.vertices.reserve(definition.vertices.size());
  for (const auto& [id, vertex] : definition.vertices) {
    if (merged.Kept(id) != id || std::ranges::binary_search(isolated, id)) continue;
    vertices.Add(id, static_cast<uint32_t>(plan.vertices.size()));
    plan.vertices.push_back(Metres(vertex.position));
  }

  BuiltById<KeptEdge> edges(definition.edges.size());
  plan.edges.reserve(definition.edges.size());
  for (const auto& [id, edge] : definition.edges) {
    const int64_t start = merged.Kept(edge.start), end = merged.Kept(edge.end);
    // Checked before the vertices are looked up: the one an edge merged onto may have gone with it.
    if (start == end && definition.vertices.contains(start)) {
      ++plan.short_edges_merged;
      continue;
    }
    const uint32_t* start_vertex = vertices.Find(start);
    const uint32_t* end_vertex = vertices.Find(end);
    if (!start_vertex || !end_vertex) {
      ++plan.unreadable.edges;
      continue;
    }
    edges.Add(id, {static_cast<uint32_t>(plan.edges.size()), start, end});
    plan.edges.push_back(
        {.start = *start_vertex, .end = *end_vertex, .soft = edge.soft, .smooth = edge.smooth, .hidden = edge.hidden});
  }
  PlanFaces(definition, edges, merged, materials, layers, plan);
  return plan;
}

}  // namespace openskp
