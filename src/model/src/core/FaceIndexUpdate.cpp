// Bringing a context's face index up to date: built whole once, then kept current from the model state's notes.
#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/Check.h"
#include "core/detail/FaceIndex.h"
#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {

bool IsIndexableFace(const ModelState& state, uint64_t context, EntityId face) {
  const EntityRecord* record = state.entities.FindLive(face);
  return record != nullptr && record->type == EntityType::kFace && state.contexts[context].faces.Contains(face);
}

void IndexFace(const ModelState& state, FaceIndex& index, EntityId face) {
  PolygonSet loops = FaceLoopPolygons(state, face, {});
  index.tree.Insert(face, PolygonsBounds(loops));
  index.polygons[face] = std::move(loops);
}

// A face's entry of a build: its loops and their bounds, or nothing for a face that is not live.
struct BuiltFace {
  bool live = false;
  PolygonSet loops;
  cgmath::BBox3<double> box;
};

void BuildFaceIndex(const ModelState& state, uint64_t context, FaceIndex& index) {
  const MemberIds& faces = state.contexts[context].faces;
  index.polygons.Clear();
  index.polygons.Reserve(faces.size());
  // The loops are read on several threads: each face's records lie scattered over memory.
  std::vector<BuiltFace> built(faces.size());
  parallel::ParallelFor(faces.size(), [&](size_t begin, size_t end) {
    auto face = faces.At(begin);
    for (size_t n = begin; n < end; ++n, ++face) {
      if (state.entities.FindLive(*face) == nullptr) continue;
      built[n].live = true;
      built[n].loops = FaceLoopPolygons(state, *face, {});
      built[n].box = PolygonsBounds(built[n].loops);
    }
  });
  std::vector<EntityId> ids;
  std::vector<cgmath::BBox3<double>> boxes;
  ids.reserve(faces.size());
  boxes.reserve(faces.size());
  auto face = faces.begin();
  for (size_t n = 0; n < built.size(); ++n, ++face) {
    if (!built[n].live) continue;
    boxes.push_back(built[n].box);
    ids.push_back(*face);
    index.polygons[*face] = std::move(built[n].loops);
  }
  index.tree.Assign(std::move(ids), std::move(boxes));
  index.pending.clear();
  index.valid = true;
}

template <typename Payload>
const Payload* FaceIndexPayload(const ModelState& state, EntityId id) {
  const EntityRecord* record = state.entities.Find(id);
  return record == nullptr ? nullptr : record->payload.GetIf<Payload>();
}

// The faces whose loops a noted change can have reached: the face itself, the face of a loop or edge use, the
// faces along an edge or around a vertex. Faces that lost a loop, an edge use or an edge were edited or deleted
// themselves, so their own notes name them.
class FaceIndexReach {
 public:
  FaceIndexReach(ModelState& state, uint64_t context) : state_(state), context_(context) {}

  void Add(ListNumber list, EntityId id) {
    switch (list) {
      case ListNumber::kFaces:
        faces_.push_back(id);
        break;
      case ListNumber::kLoops:
        if (const auto* loop = FaceIndexPayload<LoopRecord>(state_, id)) faces_.push_back(loop->face);
        break;
      case ListNumber::kEdgeUses:
        if (const auto* use = FaceIndexPayload<EdgeUseRecord>(state_, id)) faces_.push_back(use->face);
        break;
      case ListNumber::kEdges:
        edges_.push_back(id);
        break;
      case ListNumber::kVertices: {
        const std::span<const EntityId> at = state_.EdgesAtVertex(context_, id);
        edges_.insert(edges_.end(), at.begin(), at.end());
        break;
      }
      default:
        break;
    }
  }

  // Ascending and distinct.
  std::vector<EntityId> Take() {
    // A run of edits names most edges several times, as edges and around their vertices: each is followed once.
    std::ranges::sort(edges_);
    edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
    for (const EntityId edge : edges_) AddEdge(edge);
    std::ranges::sort(faces_);
    faces_.erase(std::unique(faces_.begin(), faces_.end()), faces_.end());
    return std::move(faces_);
  }

 private:
  void AddEdge(EntityId edge) {
    for (const EntityId use : state_.EdgeUsesAtEdge(context_, edge)) {
      if (const auto* record = FaceIndexPayload<EdgeUseRecord>(state_, use)) faces_.push_back(record->face);
    }
  }

  ModelState& state_;
  uint64_t context_;
  std::vector<EntityId> edges_;
  std::vector<EntityId> faces_;
};

void UpdateFaceIndex(ModelState& state, uint64_t context, FaceIndex& index) {
  FaceIndexReach reach(state, context);
  for (const auto& [list, id] : std::exchange(index.pending, {})) reach.Add(list, id);
  for (const EntityId face : reach.Take()) {
    if (face.IsNone()) continue;
    index.tree.Erase(face);
    index.polygons.Erase(face);
    if (IsIndexableFace(state, context, face)) IndexFace(state, index, face);
  }
}

}  // namespace

FaceIndex& ModelState::GetFaceIndex(uint64_t context) {
  QUARVEL_CHECK(context < contexts.size(), "src\\model\\src\\topology\\FaceIndex", "face index of missing context {}",
                context);
  IndexOf(context);
  if (face_indices.size() <= context) face_indices.resize(context + 1);
  FaceIndex& index = face_indices[context];
  if (!index.valid) {
    BuildFaceIndex(*this, context, index);
  } else if (!index.pending.empty()) {
    UpdateFaceIndex(*this, context, index);
  }
  return index;
}

void ModelState::InvalidateFaceIndex(uint64_t context) {
  if (context < face_indices.size()) face_indices[context].Invalidate();
}

}  // namespace model::detail
