// A run of segments laid with the faces they touch captured first, and the rebuilds of those faces after.
#include "topology/detail/LaidRun.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/detail/FaceIndex.h"
#include "core/detail/ModelState.h"
#include "foundation/geometry/SearchBox.h"
#include "model/StopCheck.h"
#include "topology/detail/AffectedFaces.h"
#include "topology/detail/CoplanarRebuild.h"
#include "topology/detail/SplitFacesByEdges.h"
#include "topology/detail/TopologyRecords.h"

namespace model::detail {
namespace {
namespace laid_run {

// Both ends of every loop edge, as captured.
BBox3 CapturedBox(const ModelState& state, const CapturedFace& face) {
  BBox3 box = BBox3::Empty();
  for (const LoopEdges& loop : face.loops) {
    for (const EntityId edge : loop.edges) {
      const EdgeRecord& record = StoredEdge(state, edge);
      box.Grow(StoredPosition(state, record.start));
      box.Grow(StoredPosition(state, record.end));
    }
  }
  return box;
}

bool CapturedLiesInPlane(const ModelState& state, const CapturedFace& face, const Plane& plane) {
  return std::ranges::all_of(face.loops, [&](const LoopEdges& loop) {
    return std::ranges::all_of(loop.edges, [&](EntityId edge) {
      const EdgeRecord& record = StoredEdge(state, edge);
      return plane.Contains(StoredPosition(state, record.start)) && plane.Contains(StoredPosition(state, record.end));
    });
  });
}

}  // namespace laid_run
}  // namespace

LaidRun::LaidRun(ModelState& state, uint64_t context, std::span<const BBox3> boxes, const FaceFillPolicy& face_fill)
    : refusing_{.fill_faces = face_fill.fill_faces,
                .accept_loop =
                    [this](std::span<const EntityId>) {
                      refused_ = true;
                      return false;
                    },
                .fill_reused_edges = face_fill.fill_reused_edges},
      split_(state, context, boxes.empty() ? Point3{} : boxes.front().min, boxes.empty() ? Point3{} : boxes.front().max,
             std::nullopt, false, false, false, std::nullopt, refusing_) {
  const FaceIndex& index = state.GetFaceIndex(context);
  // One box names each face once; faces the boxes share are captured at the first that names them. A stop leaves
  // the capture short, which the caller's next stop check, before it lays a segment, never lets it use.
  std::unordered_set<EntityId> seen;
  for (const BBox3& box : boxes) {
    if (StopRequested()) return;
    for (const EntityId face : index.FindFacesInBox(box, {})) {
      if (boxes.size() == 1 || seen.insert(face).second) CaptureFace(split_, face);
    }
  }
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

std::expected<bool, ModelError> LaidRun::RebuildPlaneNear(const Plane& plane, std::span<const EntityId> segment_edges,
                                                          std::span<const EntityId> fill_edges) {
  using namespace laid_run;
  if (segment_edges.empty()) return true;
  if (captured_boxes_.boxes.size() != split_.captured_faces.size()) {
    std::vector<BBox3> boxes;
    boxes.reserve(split_.captured_faces.size());
    for (const CapturedFace& face : split_.captured_faces) boxes.push_back(CapturedBox(split_.state, face));
    captured_boxes_.Build(std::move(boxes));
  }
  // The faces the face index would give for the box of the edges, as the faces lay before the run.
  BBox3 box = BBox3::Empty();
  for (const EntityId edge : segment_edges) {
    const EdgeRecord& record = StoredEdge(split_.state, edge);
    box.Grow(StoredPosition(split_.state, record.start));
    box.Grow(StoredPosition(split_.state, record.end));
  }
  const BBox3 query = geometry::GrowSearchBox(geometry::GrowSearchBox(box, kPlanarTolerance), kFaceSearchGrowth);
  const std::vector<size_t> near =
      captured_boxes_.CollectWhere([&](const BBox3& item) { return geometry::SearchBoxesOverlap(item, query); });
  for (const size_t k : near) {
    const CapturedFace& face = split_.captured_faces[k];
    if (split_.replaced_faces.contains(face.face) && CapturedLiesInPlane(split_.state, face, plane)) return false;
  }
  split_.planes.assign(1, plane);
  split_.segment_edges.assign(segment_edges.begin(), segment_edges.end());
  split_.fill_edges.clear();
  split_.fill_edges.insert(fill_edges.begin(), fill_edges.end());
  split_.candidate_faces = near;
  auto rebuilt = RebuildCoplanarFaces(split_);
  split_.candidate_faces.reset();
  split_.planes.clear();
  if (!rebuilt) return std::unexpected(std::move(rebuilt.error()));
  return !refused_;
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
