// Carrying a context's query geometry through a rigid motion of the whole context, instead of reading it again.
#include <utility>

#include "detail/QueryGeometry.h"
#include "foundation/parallel/ParallelFor.h"

namespace viewport::detail {
namespace {

template <typename Item, typename BoxOf>
std::vector<cgmath::BBox3<double>> ItemBoxes(const SharedItems<Item>& items, const BoxOf& box_of) {
  std::vector<cgmath::BBox3<double>> boxes(items.size());
  parallel::ParallelFor(items.size(), [&](size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) boxes[k] = box_of(items[k]);
  });
  return boxes;
}

}  // namespace

std::shared_ptr<const QueryGeometry> MoveQueryGeometry(const QueryGeometry& previous,
                                                       const cgmath::Affine3<double>& motion) {
  auto moved = std::make_shared<QueryGeometry>(previous.context);
  moved->edges = previous.edges.Mapped(
      [&](const EdgeItem& edge) {
        EdgeItem carried = edge;
        carried.start_point = motion.TransformPoint(edge.start_point);
        carried.end_point = motion.TransformPoint(edge.end_point);
        return carried;
      },
      ForEachChunk);
  moved->faces = previous.faces.Mapped(
      [&](const FaceItem& face) {
        FaceItem carried{face.element, face.loops, face.erased};
        for (auto& loop : carried.loops) {
          for (cgmath::Point3<double>& point : loop) point = motion.TransformPoint(point);
        }
        return carried;
      },
      ForEachChunk);
  moved->live_edges = previous.live_edges;
  moved->live_faces = previous.live_faces;

  std::vector<cgmath::BBox3<double>> edge_boxes = ItemBoxes(moved->edges, LocalEdgeBounds);
  std::vector<cgmath::BBox3<double>> face_boxes = ItemBoxes(moved->faces, LocalPolylineBounds);
  // Erased items keep their place but never join the bounds, as in a build.
  for (size_t k = 0; k < edge_boxes.size(); ++k) {
    if (!moved->edges[k].erased) moved->edge_bounds.Grow(edge_boxes[k]);
  }
  for (size_t k = 0; k < face_boxes.size(); ++k) {
    if (!moved->faces[k].erased && !face_boxes[k].IsEmpty()) moved->face_bounds.Grow(face_boxes[k]);
  }
  if (motion.IsTranslationOnly()) {
    moved->edge_tree = previous.edge_tree.Translated(motion.Translation());
    moved->face_tree = previous.face_tree.Translated(motion.Translation());
  } else {
    BuildQueryTrees(*moved, std::move(edge_boxes), std::move(face_boxes), &previous);
    // A tree built over the boxes again holds the erased items too, which no search may return.
    for (size_t k = 0; k < moved->edges.size(); ++k) {
      if (moved->edges[k].erased) moved->edge_tree.Erase(k);
    }
    for (size_t k = 0; k < moved->faces.size(); ++k) {
      if (moved->faces[k].erased) moved->face_tree.Erase(k);
    }
  }
  return moved;
}

}  // namespace viewport::detail
