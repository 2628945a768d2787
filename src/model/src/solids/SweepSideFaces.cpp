// The faces a sweep builds between two consecutive sections, and the polygon checks they pass.
#include <array>
#include <string>
#include <string_view>

#include "extrusion/detail/PolygonValidation.h"
#include "foundation/geometry/PolygonNormal.h"
#include "solids/detail/SweepPlan.h"

namespace model::detail {
namespace {

using Point = cgmath::Point3<double>;

// Corners closer than this are one corner.
constexpr double kSweepCornerTolerance = 1e-8;
// Corners closer than this to the line through the first two lie on it.
constexpr double kSweepLineTolerance = 1e-9;

bool SameCorner(const Point& a, const Point& b) {
  return cgmath::Distance(a, b) < kSweepCornerTolerance;
}

// The corners in order with repeats of the previous one dropped, and a last one that closes onto the first.
std::vector<Point> DistinctCorners(const std::array<Point, 4>& corners) {
  std::vector<Point> kept;
  for (const Point& corner : corners) {
    if (kept.empty() || !SameCorner(kept.back(), corner)) kept.push_back(corner);
  }
  if (kept.size() >= 2 && SameCorner(kept.front(), kept.back())) kept.pop_back();
  return kept;
}

bool AllOnOneLine(const std::vector<Point>& corners) {
  const cgmath::Vector3<double> u = cgmath::Normalized(corners[1] - corners[0]);
  for (const Point& c : corners) {
    if (!(cgmath::Length(cgmath::Cross(c - corners[0], u)) < kSweepLineTolerance)) return false;
  }
  return true;
}

}  // namespace

std::expected<void, ModelError> ValidateSweepPolygon(const PolygonSet& polygon) {
  auto valid = extrusion::ValidatePolygon(polygon);
  if (valid) return {};
  std::string message = std::move(valid.error().message);
  constexpr std::string_view kOldWord = "extrusion";
  if (message.size() > kOldWord.size() - 1 && message.starts_with(kOldWord)) {
    message.replace(0, kOldWord.size(), "Sweep");
  }
  return std::unexpected(ModelError::Geometry(std::move(message)));
}

bool AllPointsOnPlane(std::span<const std::vector<Point>> loops, const Plane& plane) {
  for (const auto& loop : loops) {
    for (const Point& p : loop) {
      if (!plane.Contains(p)) return false;
    }
  }
  return true;
}

std::expected<void, ModelError> AppendSweepSideFaces(const PolygonSet& earlier, const PolygonSet& later,
                                                     std::vector<PolygonSet>& faces) {
  for (size_t ring = 0; ring < earlier.size(); ++ring) {
    const std::vector<Point>& from = earlier[ring];
    const std::vector<Point>& to = later[ring];
    const size_t n = from.size();
    for (size_t k = 0; k < n; ++k) {
      const size_t next = k + 1 == n ? 0 : k + 1;
      std::vector<Point> corners = DistinctCorners({from[k], from[next], to[next], to[k]});
      if (corners.size() <= 2) continue;
      if (geometry::PolygonNormal(corners)) {
        PolygonSet side{std::move(corners)};
        if (auto valid = ValidateSweepPolygon(side); !valid) return valid;
        faces.push_back(std::move(side));
        continue;
      }
      if (AllOnOneLine(corners)) continue;
      return std::unexpected(ModelError::Geometry("Sweep would produce a folded side face."));
    }
  }
  return {};
}

}  // namespace model::detail
