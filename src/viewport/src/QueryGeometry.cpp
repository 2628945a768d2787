// Building a context's query geometry: its items, their boxes, and the two box trees.
#include "detail/QueryGeometry.h"

#include <utility>

#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/WorkerPool.h"
#include "model/ContextGeometry.h"

namespace viewport::detail {

namespace {

// Chunks of items per range; below this many chunks the calling thread takes them all.
constexpr size_t kMinParallelChunks = 64;

// Whether both lists hold the same elements in the same order.
template <typename Item>
bool SameElements(const SharedItems<Item>& a, const SharedItems<Item>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (a[k].element != b[k].element || a[k].erased != b[k].erased) return false;
  }
  return true;
}

}  // namespace

// Small contexts never wake the shared workers.
void BuildQueryTrees(QueryGeometry& geometry, std::vector<cgmath::BBox3<double>> edge_boxes,
                     std::vector<cgmath::BBox3<double>> face_boxes, const QueryGeometry* earlier) {
  const bool edges_refitted = earlier != nullptr && SameElements(geometry.edges, earlier->edges) &&
                              geometry.edge_tree.RefitFrom(earlier->edge_tree, edge_boxes);
  const bool faces_refitted = earlier != nullptr && SameElements(geometry.faces, earlier->faces) &&
                              geometry.face_tree.RefitFrom(earlier->face_tree, face_boxes);
  const bool side_by_side =
      !edges_refitted && !faces_refitted && BuildsTreesSideBySide(edge_boxes.size(), face_boxes.size());
  const auto build = [&](size_t tree) {
    if (tree == 0) {
      if (!edges_refitted) geometry.edge_tree.Build(std::move(edge_boxes));
    } else if (!faces_refitted) {
      geometry.face_tree.Build(std::move(face_boxes));
    }
  };
  if (side_by_side) {
    parallel::WorkerPool::Shared().Run(2, build);
  } else {
    build(0);
    build(1);
  }
}

void ForEachChunk(size_t count, const std::function<void(size_t)>& body) {
  parallel::ParallelFor(count, kMinParallelChunks, [&](size_t begin, size_t end) {
    for (size_t chunk = begin; chunk < end; ++chunk) body(chunk);
  });
}

bool BuildsTreesSideBySide(size_t edge_boxes, size_t face_boxes) {
  return edge_boxes >= parallel::kMinItems && face_boxes >= parallel::kMinItems;
}

cgmath::BBox3<double> LocalEdgeBounds(const EdgeItem& edge) {
  return cgmath::BBox3<double>::FromCorners(edge.start_point, edge.end_point);
}

cgmath::BBox3<double> LocalPolylineBounds(const FaceItem& face) {
  cgmath::BBox3<double> box;
  for (const auto& loop : face.loops) {
    for (const cgmath::Point3<double>& point : loop) box.Grow(point);
  }
  return box;
}

cgmath::BBox3<double> TransformedEdgeBounds(const EdgeItem& edge, const cgmath::Affine3<double>& transform) {
  return cgmath::BBox3<double>::FromCorners(transform.TransformPoint(edge.start_point),
                                            transform.TransformPoint(edge.end_point));
}

cgmath::BBox3<double> TransformedPolylineBounds(const FaceItem& face, const cgmath::Affine3<double>& transform) {
  cgmath::BBox3<double> box;
  for (const auto& loop : face.loops) {
    for (const cgmath::Point3<double>& point : loop) box.Grow(transform.TransformPoint(point));
  }
  return box;
}

model::Edge EdgeOf(const QueryGeometry& geometry, const EdgeItem& item) {
  return {geometry.context.GetState(), item.element};
}
model::Vertex StartVertexOf(const QueryGeometry& geometry, const EdgeItem& item) {
  return {geometry.context.GetState(), item.start_vertex};
}
model::Vertex EndVertexOf(const QueryGeometry& geometry, const EdgeItem& item) {
  return {geometry.context.GetState(), item.end_vertex};
}
model::Face FaceOf(const QueryGeometry& geometry, const FaceItem& item) {
  return {geometry.context.GetState(), item.element};
}

EdgeItem ReadEdgeItem(const model::Edge& edge) {
  return {edge.GetId(), edge.GetStart().GetId(), edge.GetEnd().GetId(), edge.GetStartPosition(), edge.GetEndPosition()};
}

std::optional<FaceItem> ReadFaceItem(const model::Face& face) {
  auto loops = face.LoopPolygons(cgmath::Affine3<double>{});
  if (loops.empty()) return std::nullopt;
  return FaceItem{face.GetId(), std::move(loops)};
}

std::shared_ptr<QueryGeometry> BuildQueryGeometry(const model::Entities& context, const QueryGeometry* earlier) {
  auto geometry = std::make_shared<QueryGeometry>(context);

  model::ForEachEdgeEnds(context, [&](const model::EdgeEnds& edge) {
    geometry->edges.push_back({edge.edge, edge.start, edge.end, edge.start_point, edge.end_point});
  });
  model::ForEachFacePolygons(context, [&](model::FacePolygons&& face) {
    if (!face.loops.empty()) geometry->faces.push_back({face.face, std::move(face.loops)});
  });
  geometry->live_edges = geometry->edges.size();
  geometry->live_faces = geometry->faces.size();

  std::vector<cgmath::BBox3<double>> edge_boxes;
  edge_boxes.reserve(geometry->edges.size());
  for (const EdgeItem& edge : geometry->edges) {
    edge_boxes.push_back(LocalEdgeBounds(edge));
    geometry->edge_bounds.Grow(edge_boxes.back());
  }
  std::vector<cgmath::BBox3<double>> face_boxes;
  face_boxes.reserve(geometry->faces.size());
  for (const FaceItem& face : geometry->faces) {
    face_boxes.push_back(LocalPolylineBounds(face));
    if (!face_boxes.back().IsEmpty()) geometry->face_bounds.Grow(face_boxes.back());
  }
  BuildQueryTrees(*geometry, std::move(edge_boxes), std::move(face_boxes), earlier);
  return geometry;
}

}  // namespace viewport::detail
