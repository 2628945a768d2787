// A uniform grid over the vertices of a ring, so that a test against a small area looks only at the vertices near it.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/detail/PolygonRings.h"

namespace geometry::detail {

class VertexGrid {
 public:
  // Covers the bounding box of the ring through `ring` with about one cell per vertex and holds its vertices.
  VertexGrid(const PolygonRings& rings, uint32_t ring);

  // Adds vertex v, which lies in the box of the ring the grid was made for (a copy made by cutting that ring).
  void Insert(uint32_t v);

  // Calls `visit` with each vertex not removed from its ring in the cells that the box [low, high] meets, until it
  // returns true; returns whether it did. Vertices outside the box may be visited too.
  template <typename Visit>
  bool AnyNear(Point low, Point high, Visit&& visit) const {
    const uint32_t first_column = Column(low.x);
    const uint32_t last_column = Column(high.x);
    const uint32_t last_row = Row(high.y);
    for (uint32_t row = Row(low.y); row <= last_row; ++row) {
      for (uint32_t column = first_column; column <= last_column; ++column) {
        for (uint32_t v = heads_[size_t{row} * columns_ + column]; v != kNoVertex; v = chain_[v]) {
          if (!rings_.Removed(v) && visit(v)) return true;
        }
      }
    }
    return false;
  }

 private:
  uint32_t Column(double x) const;
  uint32_t Row(double y) const;

  const PolygonRings& rings_;
  Point origin_;
  double columns_per_unit_ = 0;
  double rows_per_unit_ = 0;
  uint32_t columns_ = 1;
  uint32_t rows_ = 1;
  std::vector<uint32_t> heads_;  // first vertex of each cell's chain, row by row
  std::vector<uint32_t> chain_;  // by vertex: the next vertex in its cell
};

}  // namespace geometry::detail
