// The vertices of the convex hull of a point set, as the derived data cache it per drawing context.
#include "core/detail/ConvexHull.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/detail/HullBuilder.h"
#include "core/detail/PointOrder.h"

namespace model::detail {
namespace {
namespace convex_hull {

using Point3 = cgmath::Point3<double>;
using Vector3 = cgmath::Vector3<double>;

constexpr size_t kPrefilterThreshold = 1024;
constexpr int kSpiralDirectionCount = 64;
constexpr double kGoldenAngle = 2.399963229728653;

// Directions spread evenly over the upper half of the unit sphere; each is also used reversed.
std::vector<Vector3> SpiralDirections() {
  std::vector<Vector3> directions;
  directions.reserve(kSpiralDirectionCount);
  for (int i = 0; i < kSpiralDirectionCount; ++i) {
    const double z = (i + 0.5) / kSpiralDirectionCount;
    const double r = std::sqrt(1.0 - z * z);
    directions.push_back({std::cos(i * kGoldenAngle) * r, std::sin(i * kGoldenAngle) * r, z});
  }
  return directions;
}

}  // namespace convex_hull
}  // namespace

std::vector<cgmath::Point3<double>> ConvexHullPoints(std::span<const cgmath::Point3<double>> input) {
  std::vector<convex_hull::Point3> points(input.begin(), input.end());
  if (points.size() >= convex_hull::kPrefilterThreshold) {
    points = DropInteriorPoints(points, kHullFixedDirections);
    points = DropInteriorPoints(points, convex_hull::SpiralDirections());
  }
  std::ranges::sort(points, LexicographicLess);
  points.erase(std::ranges::unique(points).begin(), points.end());
  if (points.size() <= 4) return points;
  HullBuilder builder(points);
  std::optional<std::vector<convex_hull::Point3>> hull = builder.Build();
  return hull ? std::move(*hull) : points;
}

std::vector<cgmath::Point3<double>> DropInteriorPoints(std::span<const cgmath::Point3<double>> points,
                                                       std::span<const cgmath::Vector3<double>> directions) {
  using convex_hull::Point3;
  std::vector<Point3> extremes;
  auto collect = [&](const Point3& p) {
    if (std::ranges::find(extremes, p) == extremes.end()) extremes.push_back(p);
  };
  for (const cgmath::Vector3<double>& direction : directions) {
    size_t largest = 0;
    size_t smallest = 0;
    double largest_value = cgmath::Dot(direction, cgmath::AsVector(points[0]));
    double smallest_value = largest_value;
    for (size_t i = 1; i < points.size(); ++i) {
      const double value = cgmath::Dot(direction, cgmath::AsVector(points[i]));
      if (value > largest_value) {
        largest_value = value;
        largest = i;
      }
      if (value < smallest_value) {
        smallest_value = value;
        smallest = i;
      }
    }
    collect(points[largest]);
    collect(points[smallest]);
  }

  HullBuilder builder(extremes);
  const bool built = builder.Build().has_value();
  const std::vector<HullPlane> planes = builder.LivePlanes();
  if (!built || !builder.IsThreeDimensional() || planes.empty()) return {points.begin(), points.end()};

  double largest_coordinate = 1.0;
  for (const Point3& p : points) {
    largest_coordinate = std::max({largest_coordinate, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
  }
  const double margin = -1e-9 * largest_coordinate;
  std::vector<Point3> kept;
  for (const Point3& p : points) {
    const bool on_or_outside = std::ranges::any_of(planes, [&](const HullPlane& plane) {
      return !(cgmath::Dot(plane.normal, cgmath::AsVector(p)) - plane.offset < margin);
    });
    if (on_or_outside) kept.push_back(p);
  }
  return kept;
}

}  // namespace model::detail
