// Building a context's query geometry: its items, their boxes, and the two box trees.
#include "detail/QueryGeometry.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

namespace viewport::detail {
namespace {

constexpr size_t kParallelTreeBoxes = 65536;
constexpr unsigned kMaxTreeThreads = 16;

cgmath::BBox3<double> LocalPolylineBounds(const FaceItem& face) {
  cgmath::BBox3<double> box;
  for (const auto& loop : face.loops) {
    for (const cgmath::Point3<double>& point : loop) box.Grow(point);
  }
  return box;
}

}  // namespace

// The edge tree runs beside the face tree only for large contexts, so that small ones never pay for a thread.
void BuildQueryTrees(QueryGeometry& geometry, std::vector<cgmath::BBox3<double>> edge_boxes,
                     std::vector<cgmath::BBox3<double>> face_boxes) {
  const size_t threads = QueryTreeThreads(edge_boxes.size(), face_boxes.size(), std::thread::hardware_concurrency());
  if (threads >= 2) {
    try {
      std::jthread edge_worker([&] { geometry.edge_tree.Build(std::move(edge_boxes)); });
      geometry.face_tree.Build(std::move(face_boxes));
      return;  // the worker joins here
    } catch (const std::system_error&) {
      // No thread to be had: the constructor threw before anything moved, so the calling thread builds both.
    }
  }
  geometry.edge_tree.Build(std::move(edge_boxes));
  geometry.face_tree.Build(std::move(face_boxes));
}

size_t QueryTreeThreads(size_t edge_boxes, size_t face_boxes, unsigned hardware_threads) {
  if (edge_boxes < kParallelTreeBoxes || face_boxes < kParallelTreeBoxes) return 1;
  return std::clamp(hardware_threads, 1u, kMaxTreeThreads);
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

std::shared_ptr<const QueryGeometry> BuildQueryGeometry(const model::Entities& context) {
  auto geometry = std::make_shared<QueryGeometry>(context);

  for (const model::Edge& edge : context.GetEdges()) {
    const model::Vertex start = edge.GetStart();
    const model::Vertex end = edge.GetEnd();
    geometry->edges.push_back({edge, start, end, start.GetPosition(), end.GetPosition()});
  }
  for (const model::Face& face : context.GetFaces()) {
    auto loops = face.LoopPolygons(cgmath::Affine3<double>{});
    if (!loops.empty()) geometry->faces.push_back({face, std::move(loops)});
  }

  std::vector<cgmath::BBox3<double>> edge_boxes;
  edge_boxes.reserve(geometry->edges.size());
  for (const EdgeItem& edge : geometry->edges) {
    edge_boxes.push_back(cgmath::BBox3<double>::FromCorners(edge.start_point, edge.end_point));
    geometry->edge_bounds.Grow(edge_boxes.back());
  }
  std::vector<cgmath::BBox3<double>> face_boxes;
  face_boxes.reserve(geometry->faces.size());
  for (const FaceItem& face : geometry->faces) {
    face_boxes.push_back(LocalPolylineBounds(face));
    if (!face_boxes.back().IsEmpty()) geometry->face_bounds.Grow(face_boxes.back());
  }
  BuildQueryTrees(*geometry, std::move(edge_boxes), std::move(face_boxes));
  return geometry;
}

}  // namespace viewport::detail
