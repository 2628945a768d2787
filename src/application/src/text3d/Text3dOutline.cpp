// The wire frame the viewport previews while 3D text is set up: the front of every contour, and with a depth the
// back and the wall lines at sharp corners, so smooth curves show no walls as the softened built text does.
#include <cmath>

#include "application/text3d/Text3d.h"
#include "detail/Text3dLettering.h"

namespace application {
namespace {

using Point3 = cgmath::Point3<double>;

// cos 0.5: a contour turning by more than 0.5 radians at a point has a corner there.
constexpr double kSharpTurnCosine = 0.8775825618903728;

bool TurnsSharply(const cgmath::Point2<double>& before, const cgmath::Point2<double>& at,
                  const cgmath::Point2<double>& after) {
  const cgmath::Point2<double> in = at - before;
  const cgmath::Point2<double> out = after - at;
  const double lengths = std::hypot(out.x, out.y) * std::hypot(in.x, in.y);
  return lengths > 0 && out.x * in.x + out.y * in.y < kSharpTurnCosine * lengths;
}

void TraceContour(std::vector<Point3>& segments, const fonts::Contour& contour, const Text3dParameters& parameters,
                  const cgmath::Vector3<double>& offset) {
  const size_t n = contour.size();
  for (size_t i = 1; i <= n; ++i) {
    const cgmath::Point2<double>& a = contour[i - 1];
    const cgmath::Point2<double>& b = contour[i % n];
    const Point3 front_a = detail::ToTextFrame(a, parameters.upright);
    const Point3 front_b = detail::ToTextFrame(b, parameters.upright);
    segments.insert(segments.end(), {front_a, front_b});
    if (parameters.depth <= 0) continue;
    segments.insert(segments.end(), {front_a + offset, front_b + offset});
    if (TurnsSharply(contour[(i + n - 2) % n], a, b)) segments.insert(segments.end(), {front_a, front_a + offset});
  }
}

}  // namespace

std::expected<std::vector<Point3>, document::DocumentError> Build3dTextOutline(const Text3dParameters& parameters) {
  if (!detail::IsValidHeight(parameters.height) || !detail::IsValidDepth(parameters.depth)) {
    return std::unexpected(document::DocumentError{
        document::DocumentError::kFailed, "3D text needs a height greater than zero and a depth of zero or more"});
  }
  auto polygons = detail::LetteringPolygons(parameters);
  if (!polygons) return std::unexpected(polygons.error());
  const cgmath::Vector3<double> offset = detail::ExtrusionDirection(parameters.upright) * parameters.depth;
  std::vector<Point3> segments;
  for (const fonts::TextPolygon& polygon : *polygons) {
    TraceContour(segments, polygon.outer, parameters, offset);
    for (const fonts::Contour& hole : polygon.holes) TraceContour(segments, hole, parameters, offset);
  }
  return segments;
}

}  // namespace application
