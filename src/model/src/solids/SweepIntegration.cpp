// Turning the swept faces into a plan: an end cap landing inside a face of the profile's own object opens that face
// instead, the faces take the profile's attributes, the path sheet is trimmed by the swept solid, and a swept face
// that runs into the faces that stay refuses the sweep. Existing faces are reached only through the context's face
// index, so a sweep's cost follows its own size, not the context's.
#include <algorithm>
#include <ranges>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "extrusion/detail/PolygonCuts.h"
#include "extrusion/detail/PolygonValidation.h"
#include "extrusion/detail/RegionSelection.h"
#include "extrusion/detail/ShellChecks.h"
#include "extrusion/detail/TrimmedShells.h"
#include "foundation/geometry/BoxTree.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/StopCheck.h"
#include "pushpull/detail/ContextTopology.h"
#include "solids/detail/SweepPlan.h"

namespace model::detail {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// Shared by the face reads and box queries here, so swept and existing polygons are compared in
// the same coordinates.
const cgmath::Affine3<double> kSweepIdentity;

const FaceRecord& SweepFaceRecord(const ModelState& state, EntityId face) {
  return state.entities[face].payload.Get<FaceRecord>();
}

// The regions are taken by value so that their loops can be moved into the plan. Each region
// becomes a face of its own with the same attributes.
void AppendRegions(std::vector<PlannedFace>& planned, extrusion::PolygonSetList regions,
                   const PlannedFaceAttributes& attributes) {
  for (PolygonSet& region : regions) planned.push_back({.loops = std::move(region), .attributes = attributes});
}

// The first face of the profile's own object, in id order, that faces the way the path ends and holds the end cap
// inside it.
std::optional<EntityId> FindEndFace(ModelState& state, const FaceIndex& index, const Face& profile,
                                    const SweepNeighbourhood& neighbourhood, const PolygonSet& cap,
                                    const Vector& last_direction) {
  const Plane cap_plane = MakePolygonFrame(cap);
  // The walk starts at the profile, and OrderOf gives a value only for a face it reaches. It is
  // asked last, only for faces that have passed every geometric test.
  ShellWalk connected{ContextTopology(state, neighbourhood.context)};
  connected.AddSeed(profile.GetId());
  for (const EntityId id : index.FindFacesInBox(PolygonsBounds(cap), kSweepIdentity)) {
    // Faces of the path sheet are left to TrimPathSheet, which would otherwise replace a face
    // already replaced here.
    if (id == profile.GetId() || neighbourhood.path_sheet.contains(id)) continue;
    const std::optional<Vector> normal = Face(profile.GetState(), id).GetNormal();
    // The face must look the way the path travels, as it does where a sweep leaves a body from
    // within. For a path ending along +z, a face with normal +z has a dot product of 1 and passes;
    // one with normal -z has -1 and is skipped.
    if (!normal || cgmath::Dot(*normal, last_direction) < kParallelNormalDot) continue;
    const PolygonSet& loops = index.PolygonsOf(id);
    if (!AllPointsOnPlane(loops, cap_plane) || !geometry::PolygonNormal(loops.front())) continue;
    if (!extrusion::Covered(cap, loops, MakePolygonFrame(loops))) continue;
    if (connected.OrderOf(id)) return id;
  }
  return std::nullopt;
}

// Opens the end face where the end cap lands: its regions inside it and outside the cap replace it.
std::expected<void, ModelError> CutThroughEndFace(ModelState& state, const Face& profile, EntityId end_face,
                                                  const PolygonSet& cap, SweepPlan& plan) {
  auto read = ReadExtrusionFace(Face(profile.GetState(), end_face), kSweepIdentity);
  if (!read) return std::unexpected(std::move(read.error()));
  const PolygonSet& loops = *read;
  const Plane frame = MakePolygonFrame(loops);
  // Keeps what is in the face but not under the cap. A 10 by 10 face with a 2 by 2 cap inside it
  // keeps a ring with an area of 96.
  const extrusion::RegionPredicate inside_face_outside_cap = [&](cgmath::Point2<double> p) {
    return PointInFacePolygon(loops, frame, p) && !PointInFacePolygon(cap, frame, p);
  };
  auto regions = extrusion::SelectValidRegions({loops, cap}, frame, inside_face_outside_cap);
  if (!regions) return std::unexpected(ModelError::Geometry(std::move(regions.error().message)));
  // Deletion and replacement are entered together, and the pieces keep the end face's own
  // attributes rather than the profile's.
  plan.deleted_faces.insert(end_face);
  AppendRegions(plan.planned_faces, std::move(*regions), PlannedFaceAttributes::Of(SweepFaceRecord(state, end_face)));
  return {};
}

std::expected<void, ModelError> TrimPathSheet(ModelState& state, const Face& profile,
                                              const SweepNeighbourhood& neighbourhood,
                                              std::span<const PolygonSet> shell, SweepPlan& plan) {
  // Subtracting the shell asks which parts of a face lie inside it, and an open shell has no
  // inside to ask about.
  if (!extrusion::CheckClosedShell(shell)) {
    return std::unexpected(ModelError::Geometry("Sweep cannot integrate a path sheet with an open swept shell."));
  }
  for (const EntityId id : neighbourhood.path_sheet) {
    auto read = ReadExtrusionFace(Face(profile.GetState(), id), kSweepIdentity);
    if (!read) return std::unexpected(std::move(read.error()));
    auto trimmed = extrusion::SubtractClosedShell(*read, shell);
    if (!trimmed) return std::unexpected(ModelError::Geometry(std::move(trimmed.error().message)));
    // A face the shell does not cut stays in the model as it is, neither deleted nor planned
    // again.
    if (!trimmed->trimmed) continue;
    plan.deleted_faces.insert(id);
    AppendRegions(plan.planned_faces, std::move(trimmed->polygons),
                  PlannedFaceAttributes::Of(SweepFaceRecord(state, id)));
    plan.path_sheet_trimmed = true;
  }
  return {};
}

// Every swept face against the faces that stay and the faces planned to replace others; swept faces are not tested
// against one another. An existing face is validated once, when a swept face first comes near it.
std::expected<void, ModelError> CheckCollisions(const Face& profile, const FaceIndex& index,
                                                const std::vector<PlannedFace>& planned, size_t swept_begin,
                                                size_t swept_end, const std::set<EntityId>& deleted) {
  // Maps a position in the box tree back to an index in planned. With five planned faces of which
  // 1 to 3 are swept, replacements is 0, 4, so box 1 stands for planned face 4.
  std::vector<size_t> replacements;
  std::vector<cgmath::BBox3<double>> boxes;
  for (size_t i = 0; i < planned.size(); ++i) {
    if (i >= swept_begin && i < swept_end) continue;
    replacements.push_back(i);
    boxes.push_back(PolygonsBounds(planned[i].loops));
  }
  geometry::BoxTree replacement_tree;
  replacement_tree.Build(std::move(boxes));
  std::set<EntityId> checked;
  const auto collision = [] {
    return ModelError::Geometry("Sweep would intersect existing geometry. Choose a path with a clear exit.");
  };
  for (size_t s = swept_begin; s < swept_end; ++s) {
    if (StopRequested()) return std::unexpected(StoppedError());
    const PolygonSet& swept = planned[s].loops;
    const cgmath::BBox3<double> bounds = PolygonsBounds(swept);
    for (const EntityId id : index.FindFacesInBox(bounds, kSweepIdentity)) {
      // A face the plan deletes cannot be in the way. The pieces that take its place are tested
      // through the replacement tree below.
      if (deleted.contains(id)) continue;
      const PolygonSet& loops = index.PolygonsOf(id);
      // The insertion succeeds only the first time an id appears, so a face near many swept faces
      // is read and validated once but tested for intersection against each of them.
      if (checked.insert(id).second) {
        if (auto read = ReadExtrusionFace(Face(profile.GetState(), id), kSweepIdentity); !read) {
          return std::unexpected(std::move(read.error()));
        }
        if (auto valid = extrusion::ValidatePolygon(loops); !valid) {
          return std::unexpected(ModelError::Geometry("Sweep cannot check an existing face: " + valid.error().message));
        }
      }
      if (extrusion::PolygonsIntersect(swept, loops)) return std::unexpected(collision());
    }
    // The query box is widened by the planar tolerance, so boxes that just miss each other through
    // rounding still reach the exact test.
    for (const size_t k : replacement_tree.Query(bounds, kPlanarTolerance)) {
      if (extrusion::PolygonsIntersect(swept, planned[replacements[k]].loops)) return std::unexpected(collision());
    }
  }
  return {};
}

}  // namespace

// The order matters: the end face is opened first, then the swept faces are added as one block,
// then the sheet is trimmed, and collisions are checked last.
std::expected<SweepPlan, ModelError> IntegrateSweep(ModelState& state, const Face& profile,
                                                    const SweepNeighbourhood& neighbourhood,
                                                    std::span<const Point> path, SweptSurface surface) {
  const FaceIndex& index = state.GetFaceIndex(neighbourhood.context);
  SweepPlan plan;
  plan.deleted_faces = neighbourhood.hole_faces;
  plan.deleted_faces.insert(profile.GetId());

  if (surface.end_cap_index) {
    const PolygonSet& cap = surface.faces[*surface.end_cap_index];
    // Reads the last two path points, so the path must have at least two; PlanSweep has checked
    // this before calling.
    const Vector last_direction = cgmath::Normalized(path[path.size() - 1] - path[path.size() - 2]);
    if (const auto end_face = FindEndFace(state, index, profile, neighbourhood, cap, last_direction)) {
      if (auto cut = CutThroughEndFace(state, profile, *end_face, cap, plan); !cut) {
        return std::unexpected(std::move(cut.error()));
      }
      // The legs list runs parallel to the faces, so both lose the same position. The cap is
      // dropped because the opening in the end face takes its place.
      surface.faces.erase(surface.faces.begin() + static_cast<std::ptrdiff_t>(*surface.end_cap_index));
      surface.legs.erase(surface.legs.begin() + static_cast<std::ptrdiff_t>(*surface.end_cap_index));
    }
  }

  // Pieces of an opened end face lie before this index and pieces of the path sheet come after
  // swept_end. Trimming only appends, so both bounds stay valid.
  const size_t swept_begin = plan.planned_faces.size();
  const PlannedFaceAttributes profile_attributes =
      PlannedFaceAttributes::Of(SweepFaceRecord(state, profile.GetId()), false);
  // The faces are copied, not moved, because TrimPathSheet still needs them as the cutting shell.
  for (const PolygonSet& face : surface.faces) {
    plan.planned_faces.push_back({.loops = face, .attributes = profile_attributes});
  }
  const size_t swept_end = plan.planned_faces.size();

  if (!neighbourhood.path_sheet.empty()) {
    if (auto trimmed = TrimPathSheet(state, profile, neighbourhood, surface.faces, plan); !trimmed) {
      return std::unexpected(std::move(trimmed.error()));
    }
  }
  // Runs after trimming, when deleted_faces is complete. Earlier, the sheet faces that the sweep
  // cuts through would count as collisions.
  if (auto clear = CheckCollisions(profile, index, plan.planned_faces, swept_begin, swept_end, plan.deleted_faces);
      !clear) {
    return std::unexpected(std::move(clear.error()));
  }
  return plan;
}

}  // namespace model::detail
