// The pick and snap geometry of one drawing context, in the context's own coordinates, shared by all its
// occurrences.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "detail/ItemBoxTree.h"
#include "detail/SharedItems.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Id.h"
#include "model/Model.h"
#include "model/ModelChangeSet.h"
#include "model/Vertex.h"

namespace viewport::detail {

// An erased item keeps its place, and with it its element's id, so that the items stay in ascending id order,
// the context's own order; no search returns it. Items hold ids, not handles: a handle copy counts a reference
// to the model, and a large context's items are built and copied by the hundred thousand.
struct EdgeItem {
  model::EntityId element;
  model::EntityId start_vertex;
  model::EntityId end_vertex;
  cgmath::Point3<double> start_point;
  cgmath::Point3<double> end_point;
  bool erased = false;
};

struct FaceItem {
  model::EntityId element;
  // The loop polygons, outer loop first; never empty.
  std::vector<std::vector<cgmath::Point3<double>>> loops;
  bool erased = false;
};

// Built, or updated from an earlier version, and then only read, through a shared pointer to const, from any
// thread that holds it. An item's position is its local number; tree item k is item k.
struct QueryGeometry {
  explicit QueryGeometry(model::Entities context_handle) : context(std::move(context_handle)) {}

  model::Entities context;
  SharedItems<EdgeItem> edges;
  // Only the faces that have loop polygons.
  SharedItems<FaceItem> faces;
  ItemBoxTree edge_tree;
  ItemBoxTree face_tree;
  // Enclose the item boxes: their unions when built, grown by every update; the empty box without items.
  cgmath::BBox3<double> edge_bounds;
  cgmath::BBox3<double> face_bounds;
  // The items not erased.
  size_t live_edges = 0;
  size_t live_faces = 0;
};

// Handles of an item's element and ends, in the geometry's model.
[[nodiscard]] model::Edge EdgeOf(const QueryGeometry& geometry, const EdgeItem& item);
[[nodiscard]] model::Vertex StartVertexOf(const QueryGeometry& geometry, const EdgeItem& item);
[[nodiscard]] model::Vertex EndVertexOf(const QueryGeometry& geometry, const EdgeItem& item);
[[nodiscard]] model::Face FaceOf(const QueryGeometry& geometry, const FaceItem& item);

// The item of an edge or a face as the model holds it now; none for a face without loop polygons.
[[nodiscard]] EdgeItem ReadEdgeItem(const model::Edge& edge);
[[nodiscard]] std::optional<FaceItem> ReadFaceItem(const model::Face& face);

// Reads the context's edges and faces now; a context without any gives empty lists, trees and bounds. Given an
// earlier version of the same context whose items were the same elements in the same order (each moved or not), a
// tree of it is refitted to the new boxes rather than built anew, unless that would leave it much looser. The
// result is the caller's alone until shared.
[[nodiscard]] std::shared_ptr<QueryGeometry> BuildQueryGeometry(const model::Entities& context,
                                                                const QueryGeometry* earlier = nullptr);

// The geometry of `previous`'s context after `changes`, which must list their ids: the items the touched entities
// and the edges and faces at their vertices form now, changed in a copy that shares the rest with `previous`. Built
// afresh when the change is too large or the patches of the trees have grown too long.
[[nodiscard]] std::shared_ptr<const QueryGeometry> UpdateQueryGeometry(
    const std::shared_ptr<const QueryGeometry>& previous, const model::Model& model,
    const model::ModelChangeSet& changes);

// The geometry of `previous`'s context after every vertex of it moved by the rigid `motion`: its items carried
// point by point, which gives the points a fresh read would, and its trees carried or refitted.
[[nodiscard]] std::shared_ptr<const QueryGeometry> MoveQueryGeometry(const QueryGeometry& previous,
                                                                     const cgmath::Affine3<double>& motion);

// Builds the edge tree and the face tree from their boxes, side by side on the shared worker pool for large
// contexts. A tree `earlier` holds over the same items is refitted instead where ItemBoxTree::RefitFrom allows.
void BuildQueryTrees(QueryGeometry& geometry, std::vector<cgmath::BBox3<double>> edge_boxes,
                     std::vector<cgmath::BBox3<double>> face_boxes, const QueryGeometry* earlier = nullptr);

// Calls body(chunk) for every chunk below `count`, on the shared worker pool when there are many: the chunk
// walker that SharedItems::Mapped and SharedItems::ChangeAll take.
void ForEachChunk(size_t count, const std::function<void(size_t)>& body);

// Whether the two trees are built side by side: only when both lists hold at least 65,536 boxes.
[[nodiscard]] bool BuildsTreesSideBySide(size_t edge_boxes, size_t face_boxes);

// The box of an edge's two end points and of all points of a face's loops, in the context's frame and carried
// through `transform` point by point; the empty box for a face without points.
[[nodiscard]] cgmath::BBox3<double> LocalEdgeBounds(const EdgeItem& edge);
[[nodiscard]] cgmath::BBox3<double> LocalPolylineBounds(const FaceItem& face);
[[nodiscard]] cgmath::BBox3<double> TransformedEdgeBounds(const EdgeItem& edge,
                                                          const cgmath::Affine3<double>& transform);
[[nodiscard]] cgmath::BBox3<double> TransformedPolylineBounds(const FaceItem& face,
                                                              const cgmath::Affine3<double>& transform);

}  // namespace viewport::detail
