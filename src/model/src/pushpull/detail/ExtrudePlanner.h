// The push/pull planner: a face's neighbourhood analysed once per gesture, then copied to plan each distance.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "core/detail/FaceIndex.h"
#include "core/detail/PlanarPolygon.h"
#include "foundation/cgmath/Affine3.h"
#include "model/ExtrusionPlan.h"
#include "model/Face.h"
#include "model/ModelError.h"
#include "pushpull/detail/ContextTopology.h"
#include "topology/detail/PlannedFace.h"

namespace model::detail {

class ModelState;

// A parallel face over or under the extruded face: its signed offset along the face's normal, and whether it covers
// the whole face once moved onto the face's plane.
struct ParallelFace {
  EntityId face;
  double distance = 0.0;
  bool covers = false;
};

// What one plan publishes, and its preview.
struct ExtrudePlanContents {
  uint64_t context_index = 0;
  // Existing faces publication removes; empty means the plan changes nothing.
  std::set<EntityId> replaced_faces;
  std::vector<PlannedFace> polygons;
  // The moved face among `polygons`.
  std::optional<size_t> cap_index;
  bool check_closed_shell = false;
  bool tee_junction = false;
  bool has_partitions = false;
  // Segments, in the context's frame, along which publication accepts an edge shared by three faces.
  std::vector<PlannedSegment> inner_loop_edges;
  std::vector<PlannedSegment> cut_edges;
  ExtrusionPreview preview;
};

class ExtrudePlanner {
 public:
  ExtrudePlanner(std::shared_ptr<ModelState> state, Face face, const cgmath::Affine3<double>& transform);

  // Validates the face and its neighbourhood and records everything that does not depend on the distance.
  [[nodiscard]] std::expected<void, ModelError> Prepare();
  // Plans one distance on a copy of a prepared planner; the copy is spent.
  [[nodiscard]] std::expected<ExtrudePlanContents, ModelError> PlanDistance(double requested);

  // The cached loops (planning frame) and attributes of a face the face index holds.
  const PlannedFace& FacePolygons(EntityId face);

  const ExtrudePlanContents& Plan() const { return plan_; }
  EntityId FaceId() const { return face_.GetId(); }

 private:
  friend struct ExtrudePlannerTestAccess;

  // Preparation steps.
  [[nodiscard]] std::expected<void, ModelError> ScanEdges();
  [[nodiscard]] std::expected<void, ModelError> ClassifyJunction(EntityId edge, std::span<const EntityId> edge_uses,
                                                                 std::span<const EntityId> faces);
  [[nodiscard]] std::expected<void, ModelError> FindParallelFaces();

  // Shell-junction analysis.
  [[nodiscard]] std::expected<void, ModelError> AnalyzeShellJunction();
  std::set<EntityId> CollectCoplanarRegion(const std::set<EntityId>& seeds);
  using InwardMemo = std::map<std::pair<EntityId, EntityId>, Vector3>;
  std::optional<Vector3> InwardDirection(InwardMemo& memo, EntityId face, EntityId edge);
  bool IsCoplanar(EntityId face);

  // Distance planning.
  [[nodiscard]] std::expected<void, ModelError> CheckCollisionLimits();
  [[nodiscard]] std::expected<void, ModelError> TrimShell();

  // Constructions.
  [[nodiscard]] std::expected<void, ModelError> BuildOrdinaryExtrusion();
  [[nodiscard]] std::expected<void, ModelError> RebuildWallGroup(const std::set<EntityId>& faces,
                                                                 const std::vector<PolygonSet>& walls);
  [[nodiscard]] std::expected<void, ModelError> AddPartitionStrips(
      const std::map<EntityId, std::vector<PolygonSet>>& partition_walls);
  [[nodiscard]] std::expected<void, ModelError> SplitCrossedFaces();
  std::optional<UvTransform> MovedUvTransform(const Vector3& offset, bool reversed);
  bool KeepsBaseFace() const { return free_standing_ || tee_junction_ || only_hole_neighbours_; }

  // Merging, validation and the preview.
  [[nodiscard]] std::expected<void, ModelError> PreparePreviewAndReplacements();
  bool SharedEdgeUsedElsewhere(const PolygonSet& a, const PolygonSet& b, size_t a_index,
                               std::optional<size_t> skip_planned, std::optional<EntityId> skip_face);
  std::vector<EntityId> FindFacesInBox(const cgmath::BBox3<double>& box) const;

  // Fields in the order every step reads them.
  ModelState* state_;
  std::weak_ptr<ModelState> state_ref_;
  Face face_;
  double distance_ = 0.0;
  cgmath::Affine3<double> transform_;
  cgmath::Affine3<double> inverse_transform_;
  ExtrudePlanContents plan_;
  PolygonSet face_loops_;
  Plane face_frame_{};
  std::map<EntityId, PlannedFace> face_cache_;
  std::optional<ContextTopology> topology_;
  const FaceIndex* face_index_ = nullptr;
  bool free_standing_ = true;
  bool tee_junction_ = false;
  bool cross_junction_ = false;
  bool oblique_junction_ = false;
  bool only_hole_neighbours_ = false;
  std::set<EntityId> attached_faces_;
  std::set<EntityId> partition_faces_;
  std::set<EntityId> adjacent_faces_;
  std::set<EntityId> oblique_faces_;
  std::set<EntityId> junction_faces_;
  std::vector<EntityId> crossed_faces_;
  std::vector<EntityId> landing_faces_;
  std::vector<ParallelFace> parallel_faces_;
  // The surface reached from the face, on which merging may extend a planned face. Walked lazily and shared by
  // every plan of one preparation (all on the model's thread), so a plan pays only for the faces it asks about.
  std::shared_ptr<ShellWalk> shell_walk_;
};

struct ExtrudePreparationData {
  ExtrudePlanner planner;
  std::weak_ptr<ModelState> model;
  EntityId face_id;
  uint64_t model_revision = 0;
  uint64_t edit_serial = 0;
  uint64_t context_generation = 0;
  uint64_t instance_generation = 0;
};

struct ExtrudePlanData {
  ExtrudePlanContents contents;
  std::weak_ptr<ModelState> model;
  EntityId face_id;
  uint64_t model_revision = 0;
  uint64_t edit_serial = 0;
};

}  // namespace model::detail
