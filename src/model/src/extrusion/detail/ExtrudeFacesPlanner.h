// The multi-face extrusion planner: the state that its steps read and fill while one plan is made. It lives for one
// planning call and writes nothing into the model. Every container is ordered and every walk follows the caller's
// face order, so the same input plans the same faces, edges and vertices in the same order.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "core/detail/PlanarPolygon.h"
#include "extrusion/detail/FaceExtrusionPlan.h"
#include "foundation/cgmath/Affine3.h"
#include "model/Id.h"
#include "model/ModelError.h"
#include "model/TexturePlacement.h"

namespace model::detail {
class ModelState;
}

namespace model::detail::extrusion {

// One edge use of a selected face's loop, in loop direction.
struct LoopEdge {
  EntityId edge;
  EntityId from;
  EntityId to;
};

using EdgeLoop = std::vector<LoopEdge>;
using KeyLoop = std::vector<VertexKey>;

// The outer loop's normal when every point of every loop lies within kPlanarTolerance of the plane through the
// outer loop's first point; nothing when the outer loop has no normal or a point lies off that plane.
[[nodiscard]] std::optional<Vector3> FlatNormal(const PolygonSet& loops);

struct ExtrudeFacesPlanner {
  // A selected face as the planner reads it once.
  struct FaceInfo {
    EntityId id;
    // Outer loop first, each in loop order.
    std::vector<EdgeLoop> loops;
    // The outer loop's unit normal in the extrusion frame, negated when the face is turned over.
    Vector3 normal;
    // The face's own record, from which the faces made from it take their attributes.
    FaceRecord record;
    int32_t group = -1;
  };

  // Refuses a distance that is not finite and a transform whose linear part is not finite or cannot be inverted; the
  // planning entry asks before it builds the planner.
  [[nodiscard]] static std::expected<void, ModelError> CheckArguments(double distance,
                                                                      const cgmath::Affine3<double>& transform);
  // Expects arguments that CheckArguments accepts.
  ExtrudeFacesPlanner(std::shared_ptr<ModelState> state, uint64_t context, const cgmath::Affine3<double>& transform,
                      double distance, bool separate_faces);

  // Runs the steps in their fixed order over the distinct face ids and hands out the plan, still without the model,
  // revision and edit stamp that the planning entry stamps on it. A zero distance plans only the planes and the
  // faces' own loops as the preview.
  [[nodiscard]] std::expected<ExtrudeFacesPlanData, ModelError> Plan(std::span<const EntityId> face_ids,
                                                                     std::optional<EntityId> reference_face);
  // Reads the selected faces, in the given order; a face given twice is read once.
  [[nodiscard]] std::expected<void, ModelError> CollectFaces(std::span<const EntityId> face_ids);
  // Joins selected faces that share an edge into groups and turns each group's faces to one side: the reference
  // face's when it is in the group, else the side most of the group's faces had.
  [[nodiscard]] std::expected<void, ModelError> BuildSurfaces(std::optional<EntityId> reference_face);
  // Solves where every vertex of the selected faces moves, per group; refuses vertices that cannot move sensibly.
  [[nodiscard]] std::expected<void, ModelError> SolveVertexPositions();
  // Plans one group's faces in face order: each face's moved copy, its side walls and, when the group's sheet is
  // free-standing, its base face; refuses a distance that turns a face over.
  [[nodiscard]] std::expected<void, ModelError> BuildGroupSurfaces(int32_t group);
  // Plans a moved face that does not stay flat as triangles found on the unmoved face; the added diagonals are soft.
  [[nodiscard]] std::expected<void, ModelError> TriangulateWarpedFace(const FaceInfo& info,
                                                                      std::span<const KeyLoop> moved_loops,
                                                                      bool flipped);
  // Closes the gap between every edge of the face and its moved copy: nothing between faces of one group, a
  // surrounding face to reshape where its plane holds the moved edge, otherwise a wall (two triangles when twisted).
  void BuildSideWalls(const FaceInfo& info, int32_t group, bool flipped);
  // The placement that keeps a selected face's texture fixed to a copy of it moved by `offset` (extrusion frame),
  // wound the other way when `turned`.
  [[nodiscard]] std::optional<UvTransform> CarryTexturePlacement(const FaceInfo& info, const Vector3& offset,
                                                                 bool turned) const;

  // Joins flat walls that share edges, lie in one plane facing one way and carry equal attributes into one face
  // when their union is bounded by one simple cycle; the absorbed walls leave `new_faces`.
  void MergeWalls();
  // Rebuilds every surrounding face so that its boundary detours through the moved copies of the edges it takes in;
  // the rebuilt face replaces it.
  void ReshapeSurroundingFaces();
  // Puts an existing vertex of an unselected face in place of every moved copy that lands on it.
  void SnapMovedVertices();
  // Takes spikes, and existing vertices that the new loops merely pass through, out of the loops.
  void SimplifyLoops();
  // Cuts every edge of the new faces at the planned vertices inside it; unselected faces a moved copy touches inside
  // an edge are rebuilt so that they share the vertex.
  void SplitEdgesAtVertices();
  // Refuses new faces with a loop of fewer than three keys or that are not valid polygons, and rebuilt faces that
  // the move turns over.
  [[nodiscard]] std::expected<void, ModelError> CheckNewFaces() const;
  // Refuses new faces that cut into existing faces (other than the ones the apply deletes) or into each other.
  [[nodiscard]] std::expected<void, ModelError> CheckCollisions() const;
  // How the apply obtains the edge of the key: an edge a snapped, simplified or split edge stands for gives a copy
  // of itself, a soft key is soft and smooth, two existing vertices reuse the edge that joins them, a moved edge
  // copies the attributes of the edge it came from, and a rise from a vertex to its copy is soft where a soft edge
  // between the copy's group's faces meets the vertex.
  [[nodiscard]] EdgePlan PlanEdge(const EdgeKey& key) const;

  // The face's loops as every later step walks them: backwards, each edge's ends swapped, when it is turned over.
  [[nodiscard]] std::vector<EdgeLoop> OrientedLoops(const FaceInfo& info) const;
  // A new edge with the existing edge's attributes, outside any curve.
  [[nodiscard]] EdgePlan CopyOfEdge(EntityId edge) const;
  // The frame of an existing face in the extrusion frame, cached; nothing when its outer loop has no normal.
  const Plane* FaceFrame(EntityId face);
  // The copy of the vertex that moves with the group, redirected to an equal earlier copy.
  [[nodiscard]] VertexKey MovedKey(EntityId vertex, int32_t group) const;
  // The faces of the edge's uses other than `face`, one per use.
  [[nodiscard]] std::vector<EntityId> OtherFacesAtEdge(EntityId edge, EntityId face) const;
  // Where a key lies in the extrusion frame: an existing vertex under `transform`, a moved one as solved.
  [[nodiscard]] Point3 KeyPosition(const VertexKey& key) const;
  [[nodiscard]] PolygonSet LoopPositions(std::span<const KeyLoop> loops) const;
  // Existing faces whose boxes come within 1e-7 of the point (extrusion frame), ascending, from the face index.
  [[nodiscard]] std::vector<EntityId> FacesNear(const Point3& point) const;
  // The edge uses of an existing face, loop by loop in record order.
  [[nodiscard]] std::vector<std::vector<EdgeUseRecord>> FaceUses(EntityId face) const;
  // The faces the apply deletes: the selected ones and the replaced ones.
  [[nodiscard]] std::set<EntityId> RemovedFaces() const;

  std::shared_ptr<ModelState> model;
  ModelState& state;
  uint64_t context = 0;
  // Context coordinates to the frame in which the extrusion is measured.
  cgmath::Affine3<double> transform;
  cgmath::Affine3<double> inverse;
  double distance = 0.0;
  bool separate_faces = false;
  std::map<EntityId, FaceInfo> faces;
  std::map<EntityId, std::optional<Plane>> face_frames;
  std::vector<EntityId> face_order;
  // Selected faces turned over by the orientation; later steps walk their loops backwards.
  std::set<EntityId> reversed_faces;
  // Edges shared by two selected faces of one group.
  std::set<EntityId> shared_edges;
  int32_t group_count = 0;
  // Moved copies' positions in the extrusion frame.
  std::map<VertexKey, Point3> vertex_positions;
  // Moved copies redirected to an equal earlier copy.
  std::map<VertexKey, VertexKey> vertex_aliases;
  // Unselected faces beside moved edges: per face, each such edge and its group.
  std::map<EntityId, std::map<EntityId, int32_t>> surrounding_faces;
  std::vector<NewFace> new_faces;
  // Indices into `new_faces` left out of the preview (the base faces).
  std::set<size_t> preview_excluded;
  // Existing faces rebuilt as new faces: the new face's index and the old face.
  std::vector<std::pair<size_t, EntityId>> replaced_faces;
  // Indices into `new_faces` of walls the wall merge may join.
  std::vector<size_t> planar_walls;
  // Edges created soft and smooth.
  std::set<EdgeKey> soft_edges;
  // An edge made by snapping, simplifying or splitting, to the edge whose plan it takes.
  std::map<EdgeKey, EdgeKey> edge_origins;
  // Existing vertices new geometry runs through.
  std::set<EntityId> detour_vertices;
};

}  // namespace model::detail::extrusion
