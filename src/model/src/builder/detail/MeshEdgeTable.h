// The edges a planned mesh makes: found by point index in the order the faces first use them, with which of them
// come out soft and smooth.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "builder/detail/MeshFacePlans.h"
#include "foundation/parallel/UnsetVector.h"
#include "model/MeshPolygon.h"
#include "model/ModelError.h"

namespace model::detail {

struct MeshEdge {
  uint32_t lo = 0;  // the smaller point index
  uint32_t hi = 0;
  bool soft = false;  // soft and smooth
};

// Millions of entries each for a large mesh, every one written side by side.
struct MeshEdges {
  parallel::UnsetVector<MeshEdge> edges;  // in the order the faces first use them
  // The edge of each side of each planned face, plan after plan; side k runs from corner k to corner k + 1.
  parallel::UnsetVector<uint32_t> side_edges;
  // Per plan, where its sides start in `side_edges`; one more entry closes the last plan.
  parallel::UnsetVector<uint64_t> side_starts;
  // Per plan, the first of the edges it is the first to use, which are those up to the next plan's; one more entry
  // closes the last plan.
  parallel::UnsetVector<uint32_t> first_edges;
};

// An edge comes out soft when exactly two faces use it and it is an inner diagonal of a fan, lies between faces
// meeting at less than the smoothing angle (both polygons flagged, when flags are given), or is listed. Fails with
// StoppedError() once the run asks.
[[nodiscard]] std::expected<MeshEdges, ModelError> FindMeshEdges(size_t point_count,
                                                                 std::span<const MeshFacePlan> plans,
                                                                 const MeshSoftening& softening);

}  // namespace model::detail
