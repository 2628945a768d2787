// Sizing the vertex grid to its ring and filing vertices into its cells.
#include "geometry/detail/VertexGrid.h"

#include <algorithm>
#include <cmath>

namespace geometry::detail {

// Buckets a ring's vertices by position so that a small box is tested against few of them. The
// constructor walks the ring twice, first for its bounding box and vertex count, which fix the
// cell sizes, then to file each vertex. A cell is a singly linked chain: its head is in `heads_`,
// the links in `chain_` by vertex number. The rings are held by reference and must outlive the
// grid.
VertexGrid::VertexGrid(const PolygonRings& rings, uint32_t ring) : rings_(rings), origin_(rings.At(ring)) {
  Point high = origin_;
  double count = 0;
  uint32_t v = ring;
  do {
    const Point p = rings.At(v);
    origin_ = {std::min(origin_.x, p.x), std::min(origin_.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    ++count;
    v = rings.Next(v);
  } while (v != ring);

  // As many cells as vertices, about square, however long and thin the box.
  const double width = high.x - origin_.x;
  const double height = high.y - origin_.y;
  double columns = 1;
  // 100 vertices in a box 4 wide and 1 high give sqrt(400) = 20 columns, then 5 rows.
  if (width > 0 && height > 0) columns = std::clamp(std::round(std::sqrt(count * width / height)), 1.0, count);
  if (width > 0 && height == 0) columns = count;
  const double rows = std::clamp(std::round(count / columns), 1.0, count);
  columns_ = static_cast<uint32_t>(columns);
  rows_ = static_cast<uint32_t>(rows);
  if (width > 0) columns_per_unit_ = columns / width;
  if (height > 0) rows_per_unit_ = rows / height;

  heads_.assign(size_t{columns_} * rows_, kNoVertex);
  v = ring;
  do {
    Insert(v);
    v = rings.Next(v);
  } while (v != ring);
}

void VertexGrid::Insert(uint32_t v) {
  if (v >= chain_.size()) chain_.resize(v + 1, kNoVertex);
  uint32_t& head = heads_[size_t{Row(rings_.At(v).y)} * columns_ + Column(rings_.At(v).x)];
  chain_[v] = head;
  head = v;
}

uint32_t VertexGrid::Column(double x) const {
  // The right edge maps to `columns_` itself, so the clamp puts it in the last column.
  return static_cast<uint32_t>(std::clamp((x - origin_.x) * columns_per_unit_, 0.0, columns_ - 1.0));
}

uint32_t VertexGrid::Row(double y) const {
  return static_cast<uint32_t>(std::clamp((y - origin_.y) * rows_per_unit_, 0.0, rows_ - 1.0));
}

}  // namespace geometry::detail
