// Offsetting planar boundary contours within their plane: pure geometry, no model involved.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "foundation/cgmath/Point.h"

namespace model {

struct BoundaryContour {
  // The vertices in order; a closed contour does not repeat its first point.
  std::vector<cgmath::Point3<double>> points;
  bool closed = false;
  // Empty, or one id per segment (segment i starts at point i); all bits set for a segment of no curve.
  std::vector<uint64_t> curves;
};

// Offsets `contours` by `distance` in the plane of `normal`: a positive distance moves a contour that runs
// counter-clockwise about the normal outward and a clockwise one (a hole) inward. Without `keep_overlaps`, closed
// results are united and open ones lose the loops where they cross themselves. Segments of circular curves are
// offset radially and keep their curve ids. Failures are sentences for the user; a run that stops ends with
// StoppedError()'s message.
[[nodiscard]] std::expected<std::vector<BoundaryContour>, std::string> OffsetPlanarBoundary(
    std::span<const BoundaryContour> contours, cgmath::Vector3<double> normal, double distance, bool keep_overlaps);

}  // namespace model
