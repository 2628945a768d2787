// The sweep planner's shared record and steps: checking the profile and path, carrying the profile along the path,
// looking at the faces around both, and turning the swept faces into faces to create and faces to delete.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "core/detail/PlanarPolygon.h"
#include "model/Face.h"
#include "model/Id.h"
#include "model/ModelError.h"
#include "topology/detail/PlannedFace.h"

namespace model::detail {

class ModelState;

struct SweepPlan {
  // The profile, its hole faces, an end face cut through and the trimmed path-sheet faces.
  std::set<EntityId> deleted_faces;
  // The regions of a face cut through at the end, then the swept faces, then the trimmed path-sheet regions.
  std::vector<PlannedFace> planned_faces;
  // Publication then accepts edges used by one face only.
  bool path_sheet_trimmed = false;
};

// What the planner learns about the faces around the profile and the path.
struct SweepNeighbourhood {
  uint64_t context = 0;
  // Flat faces along the path, grown across edges into the coplanar faces around them.
  std::set<EntityId> path_sheet;
  // Coplanar faces filling the profile's holes; swept with nothing and deleted with the profile.
  std::set<EntityId> hole_faces;
  // A profile edge is shared with exactly one other face that is not a hole face.
  bool profile_attached = false;
  bool profile_on_path_sheet = false;

  // The profile stays put and the swept surface continues the faces around it.
  [[nodiscard]] bool JoinsNeighbours() const { return profile_attached && !profile_on_path_sheet; }
};

// ValidatePolygon's verdict, its message starting with "Sweep" instead of "extrusion".
[[nodiscard]] std::expected<void, ModelError> ValidateSweepPolygon(const PolygonSet& polygon);

// Every point of every loop lies on the plane (true for no loops).
[[nodiscard]] bool AllPointsOnPlane(std::span<const std::vector<cgmath::Point3<double>>> loops, const Plane& plane);

// Appends the side faces joining two sections of the same shape (point k of `later` is where point k of `earlier`
// moved), one per profile edge, ring by ring; collapsed sides make no face, a side that folds over itself fails
// with "Sweep would produce a folded side face.".
[[nodiscard]] std::expected<void, ModelError> AppendSweepSideFaces(const PolygonSet& earlier, const PolygonSet& later,
                                                                   std::vector<PolygonSet>& faces);

// The path sheet, the hole faces and whether the profile continues other faces. Reads only the faces near the
// path and the profile, through the context's indexes.
[[nodiscard]] SweepNeighbourhood AnalyseSweepNeighbourhood(ModelState& state, const Face& profile,
                                                           std::span<const cgmath::Point3<double>> path);

// Refuses a profile edge with more than two uses; otherwise sets `profile_attached`.
[[nodiscard]] std::expected<void, ModelError> CountProfileEdgeUses(ModelState& state, const Face& profile,
                                                                   SweepNeighbourhood& neighbourhood);

// The swept faces as the planner built them, with where its end cap sits when it may cut into an end face.
struct SweptSurface {
  std::vector<PolygonSet> faces;
  // Per face, its leg: 0 for the start cap or the faces joining the profile's neighbours, s + 1 for those swept
  // along path segment s, and one more for the end cap.
  std::vector<size_t> legs;
  std::optional<size_t> end_cap_index;
};

// Refuses the sweep when two swept faces of legs that do not meet cross or overlap ("Sweep would cross itself...").
// Consecutive legs meet, and on a closed path (`closed`) so do the legs at both ends of the ring, up to `last_leg`.
// The faces are paired through a box tree, so the cost follows the faces that come near one another.
[[nodiscard]] std::expected<void, ModelError> CheckSweepSelfCrossing(const SweptSurface& surface, size_t last_leg,
                                                                     bool closed);

// Cuts the end cap into an end face it lands on, gives the faces their attributes, trims the path sheet and refuses
// a swept face that runs into remaining geometry.
[[nodiscard]] std::expected<SweepPlan, ModelError> IntegrateSweep(ModelState& state, const Face& profile,
                                                                  const SweepNeighbourhood& neighbourhood,
                                                                  std::span<const cgmath::Point3<double>> path,
                                                                  SweptSurface surface);

// The whole planner; reads the model and changes nothing. An empty state fails like a dead profile.
[[nodiscard]] std::expected<SweepPlan, ModelError> PlanSweep(const Face& profile,
                                                             const std::shared_ptr<ModelState>& state,
                                                             std::span<const cgmath::Point3<double>> path);

}  // namespace model::detail
