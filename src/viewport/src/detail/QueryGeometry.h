// The pick and snap geometry of one drawing context, in the context's own coordinates, shared by all its
// occurrences.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/geometry/BoxTree.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Vertex.h"

namespace viewport::detail {

struct EdgeItem {
  model::Edge element;
  model::Vertex start_vertex;
  model::Vertex end_vertex;
  cgmath::Point3<double> start_point;
  cgmath::Point3<double> end_point;
};

struct FaceItem {
  model::Face element;
  // The loop polygons, outer loop first; never empty.
  std::vector<std::vector<cgmath::Point3<double>>> loops;
};

// Built once and then only read, through a shared pointer to const, from any thread that holds it. An item's
// position is its local number; tree item k is item k.
struct QueryGeometry {
  explicit QueryGeometry(model::Entities context_handle) : context(std::move(context_handle)) {}

  model::Entities context;
  std::vector<EdgeItem> edges;
  // Only the faces that have loop polygons, in the context's order.
  std::vector<FaceItem> faces;
  geometry::BoxTree edge_tree;
  geometry::BoxTree face_tree;
  // Unions of the item boxes; the empty box without items.
  cgmath::BBox3<double> edge_bounds;
  cgmath::BBox3<double> face_bounds;
};

// Reads the context's edges and faces now; a context without any gives empty lists, trees and bounds.
[[nodiscard]] std::shared_ptr<const QueryGeometry> BuildQueryGeometry(const model::Entities& context);

// Builds the edge tree and the face tree from their boxes, side by side on the shared worker pool for large
// contexts.
void BuildQueryTrees(QueryGeometry& geometry, std::vector<cgmath::BBox3<double>> edge_boxes,
                     std::vector<cgmath::BBox3<double>> face_boxes);

// Whether the two trees are built side by side: only when both lists hold at least 65,536 boxes.
[[nodiscard]] bool BuildsTreesSideBySide(size_t edge_boxes, size_t face_boxes);

// The box of an edge's two end points and of all points of a face's loops, each carried through `transform`
// point by point; the empty box for a face without points.
[[nodiscard]] cgmath::BBox3<double> TransformedEdgeBounds(const EdgeItem& edge,
                                                          const cgmath::Affine3<double>& transform);
[[nodiscard]] cgmath::BBox3<double> TransformedPolylineBounds(const FaceItem& face,
                                                              const cgmath::Affine3<double>& transform);

}  // namespace viewport::detail
