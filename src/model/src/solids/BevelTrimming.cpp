// Trimming the faces around a bevel: each face that meets a beveled corner gives up the ground the strips, caps,
// fillers and patches now cover, and must stay a sound face facing the way it did.
#include <algorithm>
#include <vector>

#include "foundation/geometry/PolygonNormal.h"
#include "solids/detail/BevelPlanner.h"
#include "solids/detail/BevelRefusal.h"

namespace model::detail {

namespace {

// Neighbouring points of a trimmed loop must be at least this far apart.
constexpr double kTrimTooClose = 1e-8;

std::unexpected<ModelError> TrimTooLarge() {
  return RefuseBevel("Bevel distance is too large for an adjacent face.");
}

std::vector<Point3> BevelPointPositions(const std::vector<BevelPoint>& loop) {
  std::vector<Point3> positions;
  positions.reserve(loop.size());
  for (const BevelPoint& point : loop) positions.push_back(point.position);
  return positions;
}

}  // namespace

// Rebuilds each face touched by a corner from what the corner builders stored, then checks the
// result. Needs all corners built.
std::expected<void, ModelError> BevelPlanner::TrimAdjacentFaces() {
  for (const EntityId face : corner_faces_) {
    // The entry exists because BuildCorner looked up each of these faces before adding it.
    const FaceInfo& info = face_infos_.at(face);
    BevelFace trimmed{{}, info.record, false, true};
    for (const std::vector<FaceCorner>& corners : info.loops) {
      auto loop = TrimLoop(face, corners);
      if (!loop) return std::unexpected(std::move(loop.error()));
      for (size_t i = 0; i < loop->size(); ++i) {
        // The remainder also compares the last point with the first; a loop of a single point
        // meets itself and is refused.
        if (cgmath::Distance((*loop)[i].position, (*loop)[(i + 1) % loop->size()].position) < kTrimTooClose) {
          return TrimTooLarge();
        }
      }
      trimmed.loops.push_back(std::move(*loop));
    }
    const std::optional<Vector3> normal = geometry::PolygonNormal(BevelPointPositions(trimmed.loops.front()));
    // Cuts that overrun the face turn its outer loop inside out, which shows as a normal pointing
    // the other way.
    if (!normal || cgmath::Dot(*normal, info.normal) <= 0) return TrimTooLarge();
    new_faces_.push_back(std::move(trimmed));
  }
  return {};
}

// Replaces each corner according to what happened there: a meeting point of two cuts, a cap
// profile, the untouched vertex, or the split points of a staying edge. Output follows the
// direction of the loop.
std::expected<std::vector<BevelPoint>, ModelError> BevelPlanner::TrimLoop(EntityId face,
                                                                          const std::vector<FaceCorner>& corners) {
  std::vector<BevelPoint> loop;
  for (const FaceCorner& corner : corners) {
    const EntityId vertex = corner.vertex;
    if (const auto point = corner_points_.find({face, vertex}); point != corner_points_.end()) {
      loop.push_back({point->second, {}, false});
      continue;
    }
    if (const auto cap = corner_profiles_.find({face, vertex}); cap != corner_profiles_.end()) {
      // The cap starts at the side the loop arrives from.
      if (cap->second.edge == corner.incoming) {
        loop.insert(loop.end(), cap->second.points.begin(), cap->second.points.end());
      } else {
        loop.insert(loop.end(), cap->second.points.rbegin(), cap->second.points.rend());
      }
      continue;
    }
    const BeveledEdge* incoming = FindBeveled(corner.incoming);
    const BeveledEdge* outgoing = FindBeveled(corner.outgoing);
    if (incoming != nullptr && outgoing != nullptr) return RefuseBevelCorner();
    if (incoming == nullptr && outgoing == nullptr) {
      // Neither edge here is beveled, so the vertex may stay only if no other edge at it is. A
      // corner cut by such an edge should have had a cap, found above.
      if (const auto at = corner_edges_.find(vertex); at != corner_edges_.end()) {
        if (std::ranges::any_of(at->second, [this](EntityId edge) { return FindBeveled(edge) != nullptr; })) {
          return RefuseBevelCorner();
        }
      }
      loop.push_back({FramePosition(vertex), vertex, true});
      continue;
    }
    const BeveledEdge& beveled = incoming != nullptr ? *incoming : *outgoing;
    const EntityId stays = incoming != nullptr ? corner.outgoing : corner.incoming;
    const BevelProfilePoints& profile = EndProfile(beveled, vertex);
    // The end of the profile that lies on this face, where the cut leaves the staying edge.
    const Point3 cut = profile[beveled.face_a == face ? 0 : profile.size() - 1].position;
    const Point3 at = FramePosition(vertex);
    const auto splits = edge_split_points_.find({vertex, stays});
    if (splits == edge_split_points_.end()) return RefuseBevelCorner();
    const double reach = cgmath::Distance(cut, at);
    std::vector<Point3> kept;
    for (const Point3& p : splits->second) {
      // Splits nearer to the vertex than this face's cut are on the part it loses. With splits at
      // 1 and 1.5, the face cut at 1 keeps both and so shares the piece between them with the
      // filler, while the face cut at 1.5 keeps one. Exact equality works because splits are
      // copied from the profiles.
      if (p == cut || cgmath::Distance(p, at) > reach) kept.push_back(p);
    }
    std::ranges::stable_sort(
        kept, [&at](const Point3& p, const Point3& q) { return cgmath::Distance(p, at) > cgmath::Distance(q, at); });
    // Sorted far to near, the points suit a loop arriving along the staying edge. One arriving
    // along the beveled edge leaves from the cut outwards and needs the opposite order.
    if (incoming != nullptr) std::ranges::reverse(kept);
    for (const Point3& p : kept) loop.push_back({p, {}, false});
  }
  return loop;
}

}  // namespace model::detail
