// The regions that a set of coplanar edges bounds in its plane: each an outer loop with its holes, ready to become
// a face.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/detail/LoopEdges.h"
#include "core/detail/PlanarPolygon.h"

namespace model::detail {

class ModelState;
class RecordStore;

// What becomes of a region whose boundary touches itself at a vertex, such as the rest of a face around a shape
// drawn from a point of its side: faces split by drawing keep it, with holes touching its outer loop; a region
// selection, whose polygons may not touch, drops it.
enum class PinchedRegions { kDropped, kWithTouchingHoles };

// One bounded region. Its loop (the LoopEdges it is) is its outer boundary, counter-clockwise in the plane's
// coordinates, that is, seen from the side the plane's normal points to.
struct PlanarRegion : LoopEdges {
  // Per boundary edge, the projection of the vertex at which the loop enters it.
  std::vector<cgmath::Point2<double>> polygon;
  // SignedArea2D of `polygon`; always positive.
  double area = 0.0;
  // InteriorSamplePoint of `polygon`: just inside, near the middle of the first edge.
  cgmath::Point2<double> sample;
  // The index, in the same result, of the smallest region whose polygon holds this region's sample.
  std::optional<size_t> parent;
  // Clockwise loops of the separate pieces of the edge set that lie directly inside this region, and those of its own
  // piece that touch its outer loop at single vertices.
  std::vector<LoopEdges> holes;
};

// The bounded regions of the planar arrangement of `edges`, each projected into `plane`:
// - bridges (dangling edges, or single edges that tie a nested piece to its surroundings) bound nothing;
// - a closed walk is a boundary only when it passes no vertex twice, has three points or more, an area above
//   0.5e-9 times its perimeter and a polygon normal;
// - counter-clockwise boundaries become regions, in the order of their first half-edge (edge i gives half-edges 2i
//   along it and 2i + 1 against it, bridges left out);
// - a counter-clockwise walk that comes back to a vertex bounds nothing, unless `pinched` keeps it: then, when the
//   cut at those vertices gives one counter-clockwise boundary and clockwise ones, it becomes a region with those as
//   holes touching it at single vertices;
// - the clockwise outer boundary of a piece becomes a hole of the smallest region of another piece that holds its
//   first point; a nested region whose piece gave no hole that way cuts its own reversed boundary into its parent.
// Expects every id to name an edge record whose ends are vertex records. The order of the result follows the order
// of `edges`.
[[nodiscard]] std::vector<PlanarRegion> DiscoverPlanarRegions(const ModelState& state, std::span<const EntityId> edges,
                                                              const Plane& plane,
                                                              PinchedRegions pinched = PinchedRegions::kDropped);
// The same over a bare record store, for arrangements traced outside any model.
[[nodiscard]] std::vector<PlanarRegion> DiscoverPlanarRegions(const RecordStore& records,
                                                              std::span<const EntityId> edges, const Plane& plane,
                                                              PinchedRegions pinched = PinchedRegions::kDropped);

}  // namespace model::detail
