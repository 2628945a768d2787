// The vertices of the convex hull of a point set, as the derived data cache it per drawing context.
#include "core/detail/ConvexHull.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/detail/HullBuilder.h"
#include "core/detail/PointOrder.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {
namespace convex_hull {

using Point3 = cgmath::Point3<double>;
using Vector3 = cgmath::Vector3<double>;

constexpr size_t kPrefilterThreshold = 1024;
constexpr int kSpiralDirectionCount = 64;
constexpr double kGoldenAngle = 2.399963229728653;
// Points a chunk of the prefilter's passes holds.
constexpr size_t kChunkPoints = 32768;

// Where one direction reaches furthest and least far over some points: indices into the whole input.
struct Extreme {
  size_t largest;
  size_t smallest;
  double largest_value;
  double smallest_value;
};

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
  // A large input is read where it lies: the first prefilter pass makes the copy that is sorted.
  const bool prefiltered = input.size() >= convex_hull::kPrefilterThreshold;
  std::vector<convex_hull::Point3> points =
      prefiltered ? DropInteriorPoints(input, kHullFixedDirections) : std::vector(input.begin(), input.end());
  if (prefiltered) points = DropInteriorPoints(points, convex_hull::SpiralDirections());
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
  // Both passes run over chunks side by side; the chunks join in order, and an extreme goes to the first point
  // reaching it, so the result is the same on any number of threads.
  const size_t chunks = (points.size() + convex_hull::kChunkPoints - 1) / convex_hull::kChunkPoints;
  const auto chunk_end = [&](size_t chunk) { return std::min(points.size(), (chunk + 1) * convex_hull::kChunkPoints); };
  std::vector<std::vector<convex_hull::Extreme>> chunk_extremes(chunks);
  parallel::ParallelFor(chunks, 2, [&](size_t first, size_t last) {
    for (size_t chunk = first; chunk < last; ++chunk) {
      std::vector<convex_hull::Extreme>& found = chunk_extremes[chunk];
      const size_t begin = chunk * convex_hull::kChunkPoints;
      for (const cgmath::Vector3<double>& direction : directions) {
        convex_hull::Extreme extreme{begin, begin, 0, 0};
        extreme.largest_value = cgmath::Dot(direction, cgmath::AsVector(points[begin]));
        extreme.smallest_value = extreme.largest_value;
        for (size_t i = begin + 1; i < chunk_end(chunk); ++i) {
          const double value = cgmath::Dot(direction, cgmath::AsVector(points[i]));
          if (value > extreme.largest_value) {
            extreme.largest_value = value;
            extreme.largest = i;
          }
          if (value < extreme.smallest_value) {
            extreme.smallest_value = value;
            extreme.smallest = i;
          }
        }
        found.push_back(extreme);
      }
    }
  });
  std::vector<Point3> extremes;
  auto collect = [&](const Point3& p) {
    if (std::ranges::find(extremes, p) == extremes.end()) extremes.push_back(p);
  };
  for (size_t d = 0; d < directions.size() && chunks > 0; ++d) {
    convex_hull::Extreme extreme = chunk_extremes[0][d];
    for (size_t chunk = 1; chunk < chunks; ++chunk) {
      const convex_hull::Extreme& next = chunk_extremes[chunk][d];
      if (next.largest_value > extreme.largest_value) {
        extreme.largest_value = next.largest_value;
        extreme.largest = next.largest;
      }
      if (next.smallest_value < extreme.smallest_value) {
        extreme.smallest_value = next.smallest_value;
        extreme.smallest = next.smallest;
      }
    }
    collect(points[extreme.largest]);
    collect(points[extreme.smallest]);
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
  std::vector<std::vector<Point3>> chunk_kept(chunks);
  parallel::ParallelFor(chunks, 2, [&](size_t first, size_t last) {
    for (size_t chunk = first; chunk < last; ++chunk) {
      for (size_t i = chunk * convex_hull::kChunkPoints; i < chunk_end(chunk); ++i) {
        const Point3& p = points[i];
        const bool on_or_outside = std::ranges::any_of(planes, [&](const HullPlane& plane) {
          return !(cgmath::Dot(plane.normal, cgmath::AsVector(p)) - plane.offset < margin);
        });
        if (on_or_outside) chunk_kept[chunk].push_back(p);
      }
    }
  });
  std::vector<Point3> kept;
  for (const std::vector<Point3>& part : chunk_kept) kept.insert(kept.end(), part.begin(), part.end());
  return kept;
}

}  // namespace model::detail
