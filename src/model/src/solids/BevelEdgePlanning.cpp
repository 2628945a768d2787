// Planning a bevel: the order of the steps, the checks of the options, the edges around the chosen ones, the cut
// across each chosen edge, and the checks that the cuts fit the edges they meet.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "core/detail/ModelState.h"
#include "model/StopCheck.h"
#include "model/ValueChecks.h"
#include "solids/detail/BevelPlanner.h"
#include "solids/detail/BevelRefusal.h"

namespace model::detail {

namespace {

// The distance must exceed this, so a value of exactly 1e-9 is refused too.
constexpr double kBevelMinDistance = 1e-9;
// Compared with the absolute determinant: mirroring transforms pass, those that flatten space do
// not.
constexpr double kBevelSingularDeterminant = 1e-15;
// Opening angles this close to flat or to folded cannot be rounded.
constexpr double kBevelFlatAngle = 1e-6;
// Radians kept between theta plus the bevel angle and a half turn, where the cut would run
// parallel to the other face.
constexpr double kBevelAngleRoom = 1e-9;
constexpr double kBevelLengthTolerance = 1e-9;
// How far a split point may lie from the line of the edge it shortens.
constexpr double kBevelOffLine = 1e-8;

}  // namespace

// The transform takes model positions into the frame where the planner measures lengths and
// angles. Under a uniform scale of 0.001, a distance of 0.005 sets a cut back by 5 model units.
BevelPlanner::BevelPlanner(std::shared_ptr<ModelState> state, uint64_t context,
                           const cgmath::Affine3<double>& transform, const BevelOptions& options)
    : state_(std::move(state)), context_(context), transform_(transform), options_(options) {}

// The steps feed each other: edges need the gathered neighbourhood, corners need all edges, the
// length checks need all corners, and trimming needs the points that corners stored. For the
// kBevel profile reference_faces must run parallel to edges; other profiles do not read it. The
// first error or a stop request ends planning without a plan.
std::expected<BevelPlanData, ModelError> BevelPlanner::Plan(std::span<const EntityId> edges,
                                                            std::span<const EntityId> reference_faces) {
  if (auto checked = CheckOptions(edges); !checked) return std::unexpected(std::move(checked.error()));
  GatherNeighbourhood(edges);
  for (size_t i = 0; i < edges.size(); ++i) {
    if (StopRequested()) return std::unexpected(StoppedError());
    const std::optional<EntityId> reference =
        options_.profile == BevelProfile::kBevel ? std::optional(reference_faces[i]) : std::nullopt;
    if (auto analysed = AnalyseEdge(edges[i], reference); !analysed)
      return std::unexpected(std::move(analysed.error()));
  }
  for (const auto& [vertex, at] : corner_edges_) {
    if (StopRequested()) return std::unexpected(StoppedError());
    if (auto built = BuildCorner(vertex); !built) return std::unexpected(std::move(built.error()));
  }
  // Corners only record where staying edges are split. The check waits until all are built,
  // because an edge may be shortened from both ends.
  if (auto checked = CheckEdgesThatStay(); !checked) return std::unexpected(std::move(checked.error()));
  for (const auto& [id, edge] : beveled_edges_) {
    if (StopRequested()) return std::unexpected(StoppedError());
    // Goes before the strip, so no strip is built between end cuts that cross.
    if (auto checked = CheckEdgeLength(edge); !checked) return std::unexpected(std::move(checked.error()));
    BuildStrip(edge);
  }
  if (auto trimmed = TrimAdjacentFaces(); !trimmed) return std::unexpected(std::move(trimmed.error()));
  OrientCornerFaces();
  return Assemble();
}

std::expected<void, ModelError> BevelPlanner::CheckOptions(std::span<const EntityId> edges) const {
  // The finite test is needed on its own: a NaN distance would pass the comparison.
  if (!std::isfinite(options_.distance) || options_.distance <= kBevelMinDistance) {
    return RefuseBevel("Bevel distance must be positive.");
  }
  if (!IsInCoordinateRange(options_.distance)) return RefuseBevel(CoordinateRangeMessage("bevel distance"));
  if (options_.profile == BevelProfile::kFillet && (options_.segments < 1 || options_.segments > kMaxBevelSegments)) {
    return RefuseBevel("Fillet segments must be between 1 and " + std::to_string(kMaxBevelSegments) + ".");
  }
  const double determinant = transform_.Determinant();
  // A determinant that is not finite is tested separately, since NaN compares false with the
  // limit.
  if (!std::isfinite(determinant) || std::abs(determinant) <= kBevelSingularDeterminant) {
    return RefuseBevel("Bevel requires an invertible measurement transform.");
  }
  if (edges.empty()) return RefuseBevel("Select edges to bevel.");
  return {};
}

// Reads the context's edge lookups rather than its lists, so that planning costs what the chosen edges reach
// however large the context is.
void BevelPlanner::GatherNeighbourhood(std::span<const EntityId> edges) {
  std::set<EntityId> vertices;
  for (const EntityId edge : edges) {
    const auto& record = state_->entities[edge].payload.Get<EdgeRecord>();
    vertices.insert(record.start);
    vertices.insert(record.end);
  }
  std::set<EntityId> reached;
  for (const EntityId vertex : vertices) {
    const std::span<const EntityId> at = state_->EdgesAtVertex(context_, vertex);
    std::vector<EntityId> live;
    for (const EntityId edge : at) {
      if (!state_->entities[edge].deleted) live.push_back(edge);
    }
    // Sorting and removing repeats makes the list's size the number of distinct live edges, which
    // BuildCorner requires to be three.
    std::ranges::sort(live);
    live.erase(std::ranges::unique(live).begin(), live.end());
    reached.insert(live.begin(), live.end());
    corner_edges_.emplace(vertex, std::move(live));
  }
  // Covers the staying edges at the chosen ends as well, because the corner builders look up their
  // faces too.
  for (const EntityId edge : reached) {
    const std::span<const EntityId> at = state_->EdgeUsesAtEdge(context_, edge);
    std::vector<EntityId> uses(at.begin(), at.end());
    // Fixes the order of the uses whatever order the lookup returns. AnalyseEdge depends on it
    // when the directions alone do not decide which face is face_a.
    std::ranges::sort(uses);
    std::vector<EdgeUseEntry>& entries = edge_faces_[edge];
    for (const EntityId use : uses) {
      const EntityRecord& record = state_->entities[use];
      if (record.deleted) continue;
      const auto& payload = record.payload.Get<EdgeUseRecord>();
      entries.push_back({payload.face, payload.reversed});
    }
  }
}

// Derives the cross-section of one cut as offsets from the edge's start, running from face_a to
// face_b. The corner builders later slide these offsets along the edge to find its ends.
std::expected<void, ModelError> BevelPlanner::AnalyseEdge(EntityId id, std::optional<EntityId> reference_face) {
  const std::vector<EdgeUseEntry>& uses = edge_faces_[id];
  if (uses.size() != 2 || uses[0].face == uses[1].face)
    return RefuseBevel("Bevel needs edges that join exactly two faces.");
  const auto& record = state_->entities[id].payload.Get<EdgeRecord>();
  BeveledEdge edge;
  edge.edge = id;
  edge.start = record.start;
  edge.end = record.end;
  edge.reference_face = reference_face;
  // When exactly one face runs along the edge forwards, that face becomes face_a. If both run the
  // same way, the sorted order stands.
  const bool second_first = uses[0].reversed && !uses[1].reversed;
  const EdgeUseEntry& a = uses[second_first ? 1 : 0];
  const EdgeUseEntry& b = uses[second_first ? 0 : 1];
  edge.face_a = a.face;
  edge.reversed_a = a.reversed;
  edge.face_b = b.face;
  edge.reversed_b = b.reversed;

  const Vector3 along = FramePosition(edge.end) - FramePosition(edge.start);
  const double length = cgmath::Length(along);
  if (length <= kBevelLengthTolerance) return RefuseBevel("Bevel cannot round a zero-length edge.");
  edge.direction = along / length;

  const auto inward_a = InwardDirection(edge, edge.face_a, edge.reversed_a);
  if (!inward_a) return std::unexpected(inward_a.error());
  const auto inward_b = InwardDirection(edge, edge.face_b, edge.reversed_b);
  if (!inward_b) return std::unexpected(inward_b.error());
  const Vector3 ua = *inward_a;
  const Vector3 ub = *inward_b;
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN, hence
  // the clamp. Theta is the angle between the faces, 90 degrees on a cube.
  const double theta = std::acos(std::clamp(cgmath::Dot(ua, ub), -1.0, 1.0));
  if (theta >= std::numbers::pi - kBevelFlatAngle)
    return RefuseBevel("Bevel cannot round an edge between coplanar faces.");
  if (theta <= kBevelFlatAngle) return RefuseBevel("Bevel cannot round an edge between folded faces.");

  const double d = options_.distance;
  double setback_a = d;
  double setback_b = d;
  switch (options_.profile) {
    case BevelProfile::kFillet:
      // For a fillet the distance is the radius, and this is how far from the edge the arc touches
      // each face. Radius 1 gives 1 at 90 degrees and about 1.732 at 60 degrees.
      setback_a = setback_b = d / std::tan(theta / 2);
      break;
    case BevelProfile::kChamfer:
      break;
    case BevelProfile::kBevel: {
      if (reference_face != edge.face_a && reference_face != edge.face_b) {
        return RefuseBevel("Bevel reference faces must be adjacent to their edges.");
      }
      double other = 0.0;
      if (options_.second_distance) {
        other = *options_.second_distance;
      } else {
        const double alpha = options_.angle;
        // From this sum on, the cut leaving the reference face no longer meets the other one. At
        // theta = 120 degrees the angle must stay below 60, the number the message reports.
        if (theta + alpha >= std::numbers::pi - kBevelAngleRoom) {
          const auto largest = static_cast<int64_t>(std::floor(180.0 - theta * 180.0 / std::numbers::pi));
          return RefuseBevel("Bevel angle must be less than " + std::to_string(largest) + " degrees for these faces.");
        }
        // Law of sines in the triangle formed by the edge and the two cut points: alpha lies
        // opposite the wanted side, and the angle opposite d has the sine of theta + alpha. With
        // theta 90 degrees, alpha 30 degrees and d = 1 the result is about 0.577.
        other = d * std::sin(alpha) / std::sin(theta + alpha);
      }
      (reference_face == edge.face_a ? setback_b : setback_a) = other;
      break;
    }
  }
  const Vector3 oa = setback_a * ua;
  const Vector3 ob = setback_b * ub;
  if (options_.profile == BevelProfile::kFillet) {
    const int32_t n = options_.segments;
    const Vector3 bisector = ua + ub;
    // The arc's centre lies on the bisector at the distance that puts it d away from both faces;
    // for a right angle and d = 1 that is (1,1) in the axes ua, ub.
    const Vector3 centre = bisector / cgmath::Length(bisector) * (d / std::sin(theta / 2));
    const Vector3 ea = (oa - centre) / d;
    const Vector3 eb = (ob - centre) / d;
    const double phi = std::numbers::pi - theta;
    edge.profile_offsets.push_back(oa);
    // Interior points divide the arc into equal angles. For a right angle, d = 1 and two segments,
    // the middle point is about (0.293, 0.293). The end points are stored unchanged, so they stay
    // on the faces, and the earlier limits on theta keep sin(phi) from zero.
    for (int32_t k = 1; k < n; ++k) {
      const double t = static_cast<double>(k) / n;
      edge.profile_offsets.push_back(centre +
                                     d * (std::sin((1 - t) * phi) * ea + std::sin(t * phi) * eb) / std::sin(phi));
    }
    edge.profile_offsets.push_back(ob);
    edge.centre_offset = centre;
  } else {
    edge.profile_offsets = {oa, ob};
  }
  beveled_edges_.emplace(id, std::move(edge));
  return {};
}

// Crossing the face normal with the direction in which the loop runs points into the face: normal
// +z and a run along +x give +y. A reversed use flips the run first, so both faces yield a
// direction towards their own interior.
std::expected<Vector3, ModelError> BevelPlanner::InwardDirection(const BeveledEdge& edge, EntityId face,
                                                                 bool reversed) {
  const auto info = GetFaceInfo(face);
  if (!info) return std::unexpected(info.error());
  const Vector3 along = reversed ? -edge.direction : edge.direction;
  return cgmath::Normalized(cgmath::Cross((*info)->normal, along));
}

// Each split point must lie on its edge, beyond the vertex, and the cuts from both ends together
// must leave some length. On an edge of length 10, reaches of 4 and 6 are refused.
std::expected<void, ModelError> BevelPlanner::CheckEdgesThatStay() const {
  std::map<EntityId, double> reach_by_edge;
  for (const auto& [key, positions] : edge_split_points_) {
    const auto [vertex, edge] = key;
    const Point3 from = FramePosition(vertex);
    const Vector3 along = FramePosition(OtherVertex(edge, vertex)) - from;
    const double length = cgmath::Length(along);
    double reach = 0.0;
    for (const Point3& q : positions) {
      const double t = cgmath::Dot(q - from, along) / length;
      if (t <= kBevelLengthTolerance || cgmath::Distance(q, from + (t / length) * along) > kBevelOffLine) {
        return RefuseBevel("Bevel distance is too large for the adjacent edges.", {edge.GetValue()});
      }
      reach = std::max(reach, t);
    }
    double& total = reach_by_edge[edge];
    // Only the farthest split at a vertex counts, and the total is kept per edge, so the second
    // end is added to the first.
    total += reach;
    if (total >= length - kBevelLengthTolerance) {
      return RefuseBevel("Bevel distance is too large for the adjacent edges.", {edge.GetValue()});
    }
  }
  return {};
}

// Compares matching points of the two end profiles, which both follow the order of
// profile_offsets. If a point at the end does not lie ahead of its partner at the start, the two
// end cuts touch or cross there.
std::expected<void, ModelError> BevelPlanner::CheckEdgeLength(const BeveledEdge& edge) const {
  for (size_t i = 0; i < edge.start_profile.size(); ++i) {
    if (cgmath::Dot(edge.end_profile[i].position - edge.start_profile[i].position, edge.direction) <=
        kBevelLengthTolerance) {
      return RefuseBevel("Bevel distance is too large for this edge's length.", {edge.edge.GetValue()});
    }
  }
  return {};
}

Point3 BevelPlanner::ModelPosition(EntityId vertex) const {
  return state_->entities[vertex].payload.Get<VertexRecord>().position;
}

Point3 BevelPlanner::FramePosition(EntityId vertex) const {
  return transform_(ModelPosition(vertex));
}

// The vertex must be an end of the edge; for another vertex the result is simply the start.
EntityId BevelPlanner::OtherVertex(EntityId edge, EntityId vertex) const {
  const auto& record = state_->entities[edge].payload.Get<EdgeRecord>();
  return record.start == vertex ? record.end : record.start;
}

// Number of flat pieces across a cut; every profile has one point more than this.
int32_t BevelPlanner::Count() const {
  return options_.profile == BevelProfile::kFillet ? options_.segments : 1;
}

// Null means that the edge stays. The pointer refers to the stored edge, so what a corner builder
// writes through it is seen by later steps.
BeveledEdge* BevelPlanner::FindBeveled(EntityId edge) {
  const auto found = beveled_edges_.find(edge);
  return found == beveled_edges_.end() ? nullptr : &found->second;
}

// Reads the slot that StoreEndProfile filled, so the corner at this vertex has to be built first.
const BevelProfilePoints& BevelPlanner::EndProfile(const BeveledEdge& edge, EntityId vertex) const {
  return vertex == edge.start ? edge.start_profile : edge.end_profile;
}

}  // namespace model::detail
