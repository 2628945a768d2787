// A run of segments laid with the faces they touch captured first, and the one rebuild of those faces after.
#include "topology/detail/LaidRun.h"

#include <algorithm>
#include <utility>

#include "core/detail/FaceIndex.h"
#include "core/detail/ModelState.h"
#include "topology/detail/AffectedFaces.h"
#include "topology/detail/CoplanarRebuild.h"
#include "topology/detail/SplitFacesByEdges.h"

namespace model::detail {

LaidRun::LaidRun(ModelState& state, uint64_t context, const BBox3& box, const FaceFillPolicy& face_fill)
    : refusing_{.fill_faces = face_fill.fill_faces,
                .accept_loop =
                    [this](std::span<const EntityId>) {
                      refused_ = true;
                      return false;
                    },
                .fill_reused_edges = face_fill.fill_reused_edges},
      split_(state, context, box.min, box.max, std::nullopt, false, false, false, std::nullopt, refusing_) {
  for (const EntityId face : state.GetFaceIndex(context).FindFacesInBox(box, {})) CaptureFace(split_, face);
}

void LaidRun::NoteSplits(std::span<const std::pair<EntityId, std::vector<EntityId>>> split_edges) {
  for (const auto& [edge, pieces] : split_edges) {
    const auto root = root_of_piece_.find(edge);
    if (root == root_of_piece_.end()) {
      split_.replacements[edge] = pieces;
      for (const EntityId piece : pieces) root_of_piece_[piece] = edge;
      continue;
    }
    // A piece of an edge split before: its own pieces run the same way, so they take its place in the list.
    const EntityId captured = root->second;
    std::vector<EntityId>& list = split_.replacements[captured];
    const auto at = std::ranges::find(list, edge);
    list.insert(list.erase(at), pieces.begin(), pieces.end());
    root_of_piece_.erase(root);
    for (const EntityId piece : pieces) root_of_piece_[piece] = captured;
  }
}

std::expected<bool, ModelError> LaidRun::Finish(const std::optional<Plane>& plane,
                                                std::span<const EntityId> segment_edges,
                                                std::span<const EntityId> fill_edges) {
  if (plane && !segment_edges.empty()) {
    split_.planes.push_back(*plane);
    split_.segment_edges.assign(segment_edges.begin(), segment_edges.end());
    split_.fill_edges.insert(fill_edges.begin(), fill_edges.end());
    if (auto rebuilt = RebuildCoplanarFaces(split_); !rebuilt) return std::unexpected(std::move(rebuilt.error()));
    if (refused_) return false;
  }
  for (const CapturedFace& face : split_.captured_faces) {
    if (!split_.replaced_faces.contains(face.face)) PatchSplitFace(split_, face);
  }
  split_.writer.Finish();
  return true;
}

}  // namespace model::detail
