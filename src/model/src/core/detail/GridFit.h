// When a grid kept up to date change by change is to be built whole again, its cell fitted afresh: the cell was
// fitted to the edges of the last whole build, and a session may since have filled the grid with edges of another
// length, so that a small box meets far more ids than lie near it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>

#include "core/detail/SpatialGrid.h"

namespace model::detail {

// A whole build costs about what the grid holds, so one is due only once the grid holds at least twice what it held
// at its fewest since the last: the registrations in between pay for it, and no edit pays one more often than the
// grid doubles. It is due only when the mean diagonal of the edges registered since the last whole build, taken with
// those that build held, lies a factor of kDrift or more from the cell: the cell a whole build fits would differ as
// much. Edges registered again after a change count again, so the mean is an estimate; the build itself fits the
// cell to the live edges.
class GridFit {
 public:
  static constexpr double kDrift = 2.0;
  // Below this many ids a query costs little whatever the cell.
  static constexpr uint64_t kFewestItems = 256;

  // After a whole build that registered `items` ids, `edge_boxes` the edges' boxes among them.
  void Built(uint64_t items, std::span<const std::pair<EntityId, cgmath::BBox3<double>>> edge_boxes) {
    fewest_ = items;
    length_sum_ = SpatialGrid::DiagonalSum(edge_boxes);
    edges_ = edge_boxes.size();
  }
  // The grid holds `items` ids after a removal.
  void Holds(uint64_t items) { fewest_ = std::min(fewest_, items); }
  // Edges registered anew or again, with their boxes.
  void Registered(std::span<const std::pair<EntityId, cgmath::BBox3<double>>> edge_boxes) {
    length_sum_ += SpatialGrid::DiagonalSum(edge_boxes);
    edges_ += edge_boxes.size();
  }
  // Whether a grid of `items` ids and cells of `cell_size` is to be built whole again.
  bool Due(uint64_t items, double cell_size) const {
    if (items < kFewestItems || items < 2 * fewest_ || edges_ == 0) return false;
    const double mean = length_sum_ / static_cast<double>(edges_);
    if (!(mean > 0.0) || !std::isfinite(mean)) return false;
    return mean >= cell_size * kDrift || mean * kDrift <= cell_size;
  }

 private:
  uint64_t fewest_ = 0;
  double length_sum_ = 0.0;
  uint64_t edges_ = 0;
};

}  // namespace model::detail
