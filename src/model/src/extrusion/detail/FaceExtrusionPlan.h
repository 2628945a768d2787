// The plan of a multi-face extrusion: the faces it deletes, the vertices, edges and faces it creates, and its
// preview. Planned geometry names its vertices by keys, so that a vertex and its moved copies stay apart until the
// plan is applied.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "core/detail/PlanarPolygon.h"
#include "model/Id.h"

namespace model::detail {

class ModelState;

// An existing vertex (group -1) or its copy that moves with one face group (group 0 or more).
struct VertexKey {
  EntityId vertex;
  int32_t group = -1;

  [[nodiscard]] bool IsMoved() const { return group >= 0; }
  friend auto operator<=>(const VertexKey&, const VertexKey&) = default;
};

// An edge of the planned geometry; the smaller key comes first.
struct EdgeKey {
  VertexKey first;
  VertexKey second;

  friend auto operator<=>(const EdgeKey&, const EdgeKey&) = default;
};

[[nodiscard]] inline EdgeKey MakeEdgeKey(const VertexKey& a, const VertexKey& b) {
  return b < a ? EdgeKey{b, a} : EdgeKey{a, b};
}

// A face the plan creates. Edge j of a loop joins key j and key j + 1, the last key joining the first.
struct NewFace {
  std::vector<std::vector<VertexKey>> loops;
  // The attributes of the new face; its loop list is ignored.
  FaceRecord record;
  // The apply hands this face back to its caller (the moved faces).
  bool reported = false;
};

// How the apply obtains one edge: an existing edge, or a new one with these attributes between the vertices of its
// key (the record's start and end are filled in by the apply).
struct EdgePlan {
  EntityId existing_edge;
  bool use_existing = false;
  EdgeRecord record;
};

// A moved face's plane before the move, in the extrusion frame: its first loop's start and its oriented normal.
struct FacePlane {
  Point3 point;
  Vector3 normal;
};

// Made once, never changed, shared between the tool and the apply; refused once the model has moved on.
struct ExtrudeFacesPlanData {
  std::weak_ptr<ModelState> model;
  uint64_t context = 0;
  // The model's revision and edit stamp when the plan was made.
  uint64_t revision = 0;
  uint64_t edit_stamp = 0;
  // Per previewed face its loops in the extrusion frame.
  std::vector<PolygonSet> preview_polygons;
  // One per selected face, in the caller's order.
  std::vector<FacePlane> planes;
  std::set<EntityId> deleted_faces;
  std::vector<NewFace> new_faces;
  // Positions of the vertices the apply creates, in the context's coordinates.
  std::map<VertexKey, Point3> vertex_positions;
  // One entry for every edge of every loop of `new_faces`.
  std::map<EdgeKey, EdgePlan> edge_plans;
};

}  // namespace model::detail
