// The planner's summary of a face: its corners loop by loop and its normal in the measurement frame, made once.
#include <vector>

#include "core/detail/ModelState.h"
#include "foundation/geometry/PolygonNormal.h"
#include "solids/detail/BevelPlanner.h"

namespace model::detail {

// Builds the summary on first request and returns a pointer to the cached entry afterwards.
// Failures are not cached.
std::expected<const BevelPlanner::FaceInfo*, ModelError> BevelPlanner::GetFaceInfo(EntityId face) {
  if (const auto found = face_infos_.find(face); found != face_infos_.end()) return &found->second;
  FaceInfo info;
  info.record = state_->entities[face].payload.Get<FaceRecord>();
  std::vector<Point3> outer;
  for (const EntityId loop : info.record.loops) {
    const auto& uses = state_->entities[loop].payload.Get<LoopRecord>().edge_uses;
    std::vector<FaceCorner>& corners = info.loops.emplace_back();
    const size_t n = uses.size();
    for (size_t k = 0; k < n; ++k) {
      const auto& use = state_->entities[uses[k]].payload.Get<EdgeUseRecord>();
      // Adding n before subtracting keeps the unsigned index from wrapping below zero: for k = 0
      // and n = 4 the previous use is 3.
      const auto& previous = state_->entities[uses[(k + n - 1) % n]].payload.Get<EdgeUseRecord>();
      const auto& edge = state_->entities[use.edge].payload.Get<EdgeRecord>();
      // A use starts at the edge's end when reversed, so this is the vertex between the previous
      // edge and this one.
      const EntityId vertex = use.reversed ? edge.end : edge.start;
      corners.push_back({vertex, previous.edge, use.edge});
      // Only the first loop shapes the normal. Its points are in the measurement frame, so the
      // normal fits the directions AnalyseEdge computes there.
      if (info.loops.size() == 1) outer.push_back(FramePosition(vertex));
    }
  }
  const std::optional<Vector3> normal = geometry::PolygonNormal(outer);
  if (!normal) return std::unexpected(ModelError::Geometry("Bevel cannot use a degenerate face."));
  info.normal = *normal;
  return &face_infos_.emplace(face, std::move(info)).first->second;
}

}  // namespace model::detail
