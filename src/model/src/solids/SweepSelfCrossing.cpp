// Refusing a sweep whose swept faces run through one another: such a surface passes the edge-pairing solid test
// while the region it encloses is counted twice where it crosses.
#include <algorithm>
#include <expected>
#include <vector>

#include "core/detail/PlanarPolygon.h"
#include "extrusion/detail/PolygonCuts.h"
#include "foundation/geometry/BoxTree.h"
#include "model/StopCheck.h"
#include "solids/detail/SweepPlan.h"

namespace model::detail {

std::expected<void, ModelError> CheckSweepSelfCrossing(const SweptSurface& surface, size_t last_leg, bool closed) {
  // Faces of one leg or of consecutive legs meet along the section between them; on a closed path the last
  // segment's end section is the start section, so the legs at both ends of the ring meet too.
  const auto meet = [&](size_t a, size_t b) {
    const size_t low = std::min(a, b);
    const size_t high = std::max(a, b);
    return high - low <= 1 || (closed && low <= 1 && high == last_leg);
  };
  std::vector<cgmath::BBox3<double>> boxes;
  boxes.reserve(surface.faces.size());
  for (const PolygonSet& face : surface.faces) boxes.push_back(PolygonsBounds(face));
  geometry::BoxTree tree;
  tree.Build(std::move(boxes));
  for (size_t i = 0; i < surface.faces.size(); ++i) {
    if (StopRequested()) return std::unexpected(StoppedError());
    for (const size_t j : tree.Query(tree.boxes[i], kPlanarTolerance)) {
      if (j <= i || meet(surface.legs[i], surface.legs[j])) continue;
      if (extrusion::PolygonsIntersect(surface.faces[i], surface.faces[j])) {
        return std::unexpected(
            ModelError::Geometry("Sweep would cross itself. Choose a path that keeps clear of its own swept shape."));
      }
    }
  }
  return {};
}

}  // namespace model::detail
