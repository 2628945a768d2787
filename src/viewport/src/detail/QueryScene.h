// The read-only picture of a whole model that picking and inference search: every occurrence of every drawing
// context with its shared query geometry, the guides, annotations and section planes as they occur, the section
// cut lines, and the two occurrence indices.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "detail/OccurrenceIndex.h"
#include "detail/QueryGeometry.h"
#include "detail/QueryOccurrence.h"
#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/units/UnitSettings.h"
#include "model/DrawingElement.h"
#include "model/Guide.h"
#include "model/InstancePath.h"
#include "model/Model.h"
#include "model/ModelChangeSet.h"
#include "model/SectionPlane.h"
#include "viewport/PreparedContextGeometry.h"
#include "viewport/ViewportError.h"

namespace viewport::detail {

struct Candidate;

struct GuideRecord {
  model::Guide element;
  // The occurrence's path with the guide as leaf.
  model::InstancePath path;
  cgmath::Point3<double> world_point;
  cgmath::Vector3<double> world_direction;  // zero for a guide point
  cgmath::Affine3<double> transform;        // current, like an occurrence's
  std::optional<FacingFrame> facing;
  cgmath::Affine3<double> base_transform;
};

// A text or a linear dimension.
struct AnnotationRecord {
  model::DrawingElement element;
  model::InstancePath path;
  cgmath::Affine3<double> transform;
  std::optional<FacingFrame> facing;
  cgmath::Affine3<double> base_transform;
};

// Section planes never turn toward the camera.
struct SectionPlaneRecord {
  model::SectionPlane element;
  model::InstancePath path;
  cgmath::Affine3<double> transform;
  // The bounds of the context that holds the plane.
  std::optional<cgmath::BBox3<double>> context_bounds;
};

// One edge or face occurrence in world coordinates. The path is the occurrence's with the item as leaf, or the
// occurrence's own when the leaf cannot be attached. Clip planes are carried only while section cuts are shown.
struct EdgeHitRecord {
  model::Edge element;
  model::Vertex start_vertex;
  model::Vertex end_vertex;
  model::InstancePath path;
  cgmath::Affine3<double> transform;
  cgmath::Point3<double> world_start;
  cgmath::Point3<double> world_end;
  std::vector<ClipPlane> clip_planes;
};

struct FaceHitRecord {
  model::Face element;
  model::InstancePath path;
  cgmath::Affine3<double> transform;
  std::vector<std::vector<cgmath::Point3<double>>> world_loops;
  std::vector<ClipPlane> clip_planes;
};

// Built complete and never grown; only the facing update and the section-cut flag change it afterwards. The
// indices point into `occurrences`, so a scene stays where it was built (it is held by a unique pointer).
struct QueryScene {
  explicit QueryScene(model::InstancePath root) : root_path(std::move(root)) {}
  QueryScene(const QueryScene&) = delete;
  QueryScene& operator=(const QueryScene&) = delete;

  // `global_edge` must be below edge_count, `global_face` below face_count.
  [[nodiscard]] EdgeHitRecord ResolveEdge(uint64_t global_edge) const;
  [[nodiscard]] FaceHitRecord ResolveFace(uint64_t global_face) const;
  // Turns the camera-facing occurrences, guides and annotations toward `camera`, except where `active_path` is
  // inside the facing instance; nothing is recomputed while the camera and the path's steps stay the same.
  void UpdateFacing(const camera::Camera& camera, const model::InstancePath& active_path);
  // Whether `point`, on the plane of the On Face candidate `face`, lies inside that very face occurrence (its
  // face and path), outside its holes and on the kept side of its clip planes.
  [[nodiscard]] bool FaceContainsPoint(const Candidate& face, const cgmath::Point3<double>& point) const;

  model::InstancePath root_path;
  uint64_t revision = 0;
  uint64_t serial = 0;
  units::UnitSettings units;
  OccurrenceList occurrences;
  std::vector<GeometryRun> geometry_runs;
  // One per occurrence.
  std::vector<ItemNumbers> item_numbers;
  uint64_t edge_count = 0;
  uint64_t face_count = 0;
  OccurrenceIndex edge_index;
  OccurrenceIndex face_index;
  std::vector<GuideRecord> guides;
  std::vector<AnnotationRecord> annotations;
  std::vector<SectionPlaneRecord> section_planes;
  // Consecutive pairs of world points.
  std::vector<cgmath::Point3<double>> section_cut_segments;
  // The view's section-cut flag as of the last bind.
  bool section_cuts_shown = true;
  bool any_facing = false;
  // Whether some occurrence has clip planes.
  bool any_clip_planes = false;
  std::optional<camera::Camera> facing_camera;
  std::vector<model::DrawingElement> facing_steps;
};

// The turn of an element on `path` below the facing instance `facing`: the identity while `active_steps` run
// through that instance (the user edits inside it), else the turn toward the camera about the instance's axis.
[[nodiscard]] cgmath::Affine3<double> FacingTurn(const FacingFrame& facing, const model::InstancePath& path,
                                                 std::span<const model::DrawingElement> active_steps,
                                                 const camera::Camera& camera);

// From drawing-context id to its geometry, for one build.
using GeometryCache = std::unordered_map<uint64_t, std::shared_ptr<const QueryGeometry>>;

// A new scene of the model. With the previous scene and the change set that leads from it to the model, the
// geometry of contexts that kept their geometry and appearance is shared, that of the others is updated for the
// touched entities when the change set lists them, and edits that only moved geometry within existing contexts
// skip the occurrence walk. The contexts in `adopted` take that geometry instead of building their own. Code 0 for
// an unusable model, 2 when the walk fails.
[[nodiscard]] std::expected<std::unique_ptr<QueryScene>, ViewportError> BuildQueryScene(
    const model::Model& model, const QueryScene* previous, const model::ModelChangeSet* changes,
    AdoptedGeometries adopted = {});

// The full walk: appends every occurrence under `root` with its annotations, building missing geometry into the
// cache.
[[nodiscard]] std::expected<void, ViewportError> GatherOccurrences(const model::Model& model,
                                                                   const model::InstancePath& root,
                                                                   bool any_active_section_plane, QueryScene& scene,
                                                                   GeometryCache& cache);

// Appends the guide, annotation and section plane records of `context`, the context `path` points into.
void GatherAnnotations(QueryScene& scene, const model::InstancePath& path, const model::Entities& context,
                       const cgmath::Affine3<double>& transform, const std::optional<FacingFrame>& facing);

}  // namespace viewport::detail
