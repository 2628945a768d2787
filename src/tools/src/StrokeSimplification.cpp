// Coarsening a stroke to a number of segments while keeping its pinned samples.
#include "tools/StrokeSimplification.h"

#include <algorithm>
#include <optional>

namespace tools {
namespace {

// Squared distances are enough because they are only compared with each other, which saves a
// square root per sample.
double SquaredDistanceToSegment(const cgmath::Point3<double>& point, const cgmath::Point3<double>& a,
                                const cgmath::Point3<double>& b) {
  const cgmath::Vector3<double> ab = b - a;
  const double length_squared = cgmath::LengthSquared(ab);
  // Ends closer than about 1e-9 count as one point, which avoids dividing by a length near zero.
  if (length_squared <= 1e-18) return cgmath::LengthSquared(point - a);
  // Clamping measures to the nearer end when the foot falls outside: with a at 0, b at 10 and the
  // point at 12 on one line, t drops from 1.2 to 1 and the result is 4.
  const double t = std::clamp(cgmath::Dot(point - a, ab) / length_squared, 0.0, 1.0);
  return cgmath::LengthSquared(point - (a + t * ab));
}

}  // namespace

// Starts from both ends and the pins, then keeps adding the sample farthest from the current
// polyline. Pins are not dropped, so many pins can give more segments than asked for.
std::vector<cgmath::Point3<double>> SimplifyStroke(std::span<const cgmath::Point3<double>> stroke,
                                                   std::span<const size_t> pins, uint64_t segments) {
  const size_t n = stroke.size();
  if (n < 2 || segments == 0) return {};
  if (segments >= n - 1) return {stroke.begin(), stroke.end()};

  std::vector<size_t> kept{0, n - 1};
  for (const size_t pin : pins) {
    // Pins past the end are ignored; repeated pins and pins on the ends vanish in the unique step
    // below, which needs the sort.
    if (pin < n) kept.push_back(pin);
  }
  std::ranges::sort(kept);
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());

  while (kept.size() < segments + 1) {
    std::optional<size_t> farthest;
    // Starting below zero lets samples lying exactly on the line be chosen, so a straight stroke
    // still reaches its count.
    double farthest_distance = -1;
    for (size_t i = 0; i + 1 < kept.size(); ++i) {
      for (size_t k = kept[i] + 1; k < kept[i + 1]; ++k) {
        const double distance = SquaredDistanceToSegment(stroke[k], stroke[kept[i]], stroke[kept[i + 1]]);
        if (distance > farthest_distance) {
          farthest_distance = distance;
          farthest = k;
        }
      }
    }
    if (!farthest) break;
    kept.insert(std::ranges::upper_bound(kept, *farthest), *farthest);
  }

  std::vector<cgmath::Point3<double>> points;
  for (const size_t index : kept) {
    // Neighbours that coincide are merged, so the result can have fewer points than were kept.
    if (points.empty() || cgmath::Distance(stroke[index], points.back()) > 1e-9) points.push_back(stroke[index]);
  }
  return points;
}

}  // namespace tools
