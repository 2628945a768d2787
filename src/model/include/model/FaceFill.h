// The face-filling policy of one edge insertion: which closed loops that the inserted line closes become faces.
#pragma once

#include <functional>
#include <span>

#include "model/Edge.h"

namespace model {

struct FaceFill {
  // Closed planar loops that the insertion closes through its seed edges become faces. The seed edges are the new
  // edges the insertion creates, plus the existing edges it runs along when `fill_from_existing` is set.
  bool fill = false;
  // When set, a candidate loop becomes a face only if this returns true for the loop's edges, in loop order.
  std::function<bool(std::span<const Edge>)> accept;
  // Existing edges that the inserted line runs along count as seed edges like new ones, so that inserting an
  // existing edge again searches the loops through it.
  bool fill_from_existing = false;
};

}  // namespace model
