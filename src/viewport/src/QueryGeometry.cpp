// Building a context's query geometry: its items, their boxes, and the two box trees.
#include "detail/QueryGeometry.h"

#include <mutex>
#include <utility>

#include "foundation/parallel/MapPages.h"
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

// The items of a context's list of `listed` entries, read(begin, end, items) appending those of the positions
// [begin, end) to `items`. A large list is read chunk by chunk side by side; should a chunk come out short (an entry
// without an item), it is read again on this thread alone.
template <typename Item, typename Read>
SharedItems<Item> ReadItems(size_t listed, const Read& read) {
  constexpr size_t kChunk = SharedItems<Item>::kChunkSize;
  const size_t chunks = (listed + kChunk - 1) / kChunk;
  if (chunks >= kMinParallelChunks) {
    const auto fill = [&](size_t chunk, std::vector<Item>& items) {
      read(chunk * kChunk, (chunk + 1) * kChunk, items);
    };
    if (std::optional<SharedItems<Item>> made = SharedItems<Item>::FromChunks(chunks, fill, ForEachChunk)) {
      return std::move(*made);
    }
  }
  SharedItems<Item> items;
  read(0, listed, items);
  return items;
}

// Each item's box, and `bounds` grown by every box that is not empty. A million-face context's boxes are tens of
// megabytes of fresh memory, filled side by side; the bounds come out the same in any order, as growing a box
// takes the smaller and larger coordinates.
template <typename Item, typename BoxOf>
std::vector<cgmath::BBox3<double>> ItemBoxes(const SharedItems<Item>& items, const BoxOf& box_of,
                                             cgmath::BBox3<double>& bounds) {
  std::vector<cgmath::BBox3<double>> boxes;
  parallel::ReserveMapped(boxes, items.size());
  boxes.resize(items.size());
  std::mutex bounds_mutex;
  parallel::ParallelFor(items.size(), [&](size_t begin, size_t end) {
    cgmath::BBox3<double> range_bounds;
    for (size_t k = begin; k < end; ++k) {
      boxes[k] = box_of(items[k]);
      if (!boxes[k].IsEmpty()) range_bounds.Grow(boxes[k]);
    }
    const std::scoped_lock lock(bounds_mutex);
    if (!range_bounds.IsEmpty()) bounds.Grow(range_bounds);
  });
  return boxes;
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

  const model::ContextListSizes listed = model::ListSizes(context);
  geometry->edges = ReadItems<EdgeItem>(listed.edges, [&](size_t begin, size_t end, auto& items) {
    model::ForEachEdgeEnds(context, begin, end, [&](const model::EdgeEnds& edge) {
      items.push_back({edge.edge, edge.start, edge.end, edge.start_point, edge.end_point});
    });
  });
  geometry->faces = ReadItems<FaceItem>(listed.faces, [&](size_t begin, size_t end, auto& items) {
    model::ForEachFacePolygons(context, begin, end, [&](model::FacePolygons&& face) {
      if (!face.loops.empty()) items.push_back({face.face, std::move(face.loops)});
    });
  });
  geometry->live_edges = geometry->edges.size();
  geometry->live_faces = geometry->faces.size();

  std::vector<cgmath::BBox3<double>> edge_boxes = ItemBoxes(
      geometry->edges, [](const EdgeItem& edge) { return LocalEdgeBounds(edge); }, geometry->edge_bounds);
  std::vector<cgmath::BBox3<double>> face_boxes = ItemBoxes(
      geometry->faces, [](const FaceItem& face) { return LocalPolylineBounds(face); }, geometry->face_bounds);
  BuildQueryTrees(*geometry, std::move(edge_boxes), std::move(face_boxes), earlier);
  return geometry;
}

}  // namespace viewport::detail
