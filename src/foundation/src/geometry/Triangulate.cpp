// Triangulating a polygon with holes: check and scale the input, turn the rings, bridge the holes, clip ears.
#include "foundation/geometry/Triangulate.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/parallel/StopToken.h"
#include "geometry/detail/EarClipping.h"
#include "geometry/detail/HoleBridges.h"
#include "geometry/detail/PolygonRings.h"

namespace geometry {
namespace {

using detail::kNoVertex;
using detail::PolygonRings;

// Far below what memory holds, and leaves room in 32-bit vertex ids for the copies that bridges and splits make.
constexpr size_t kMaxPoints = size_t{1} << 29;

// The power of two that brings every coordinate below 1 in magnitude, or nothing when a coordinate is not finite.
// Scaling by it is exact, and it keeps the products the predicates form from overflowing or underflowing whatever
// the size of the polygon.
std::optional<int> UnitScaleExponent(std::span<const Ring> rings) {
  double largest = 0;
  for (const Ring& ring : rings) {
    for (const cgmath::Point2<double>& p : ring) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
      largest = std::max({largest, std::abs(p.x), std::abs(p.y)});
    }
  }
  int exponent = 0;
  std::frexp(largest, &exponent);
  return -exponent;
}

// Adds the ring turned as asked and simplified; kNoVertex when it encloses no area or the stop was asked for.
uint32_t AddTurnedRing(PolygonRings& polygon, const Ring& ring, uint32_t first_index, int exponent,
                       bool counter_clockwise) {
  const uint32_t start = polygon.AddRing(ring, first_index, exponent);
  if (start == kNoVertex || parallel::StopRequested()) return kNoVertex;
  const double area = polygon.TwiceArea(start);
  if (area == 0) {
    polygon.RemoveRing(start);
    return kNoVertex;
  }
  if ((area > 0) != counter_clockwise) polygon.Reverse(start);
  return polygon.Simplify(start);
}

}  // namespace

std::expected<std::vector<uint32_t>, TriangulationStopped> TriangulatePolygonUnlessStopped(
    std::span<const Ring> rings) {
  // The loops below return early once the stop is asked for, and a stopped token stays stopped: asking again here
  // tells a cut-short result from a finished one.
  const auto stopped = [] { return std::unexpected(TriangulationStopped{}); };
  size_t total = 0;
  for (const Ring& ring : rings) total += ring.size();
  if (rings.empty() || total > kMaxPoints) return std::vector<uint32_t>{};
  const std::optional<int> exponent = UnitScaleExponent(rings);
  if (!exponent) return std::vector<uint32_t>{};

  PolygonRings polygon;
  const uint32_t outer = AddTurnedRing(polygon, rings.front(), 0, *exponent, true);
  if (parallel::StopRequested()) return stopped();
  if (outer == kNoVertex) return std::vector<uint32_t>{};
  std::vector<uint32_t> holes;
  auto first_index = static_cast<uint32_t>(rings.front().size());
  for (const Ring& ring : rings.subspan(1)) {
    if (parallel::StopRequested()) return stopped();
    const uint32_t hole = AddTurnedRing(polygon, ring, first_index, *exponent, false);
    if (hole != kNoVertex) holes.push_back(hole);
    first_index += static_cast<uint32_t>(ring.size());
  }

  std::vector<uint32_t> triangles;
  const uint32_t joined = detail::BridgeHoles(polygon, outer, holes);
  if (parallel::StopRequested()) return stopped();
  if (joined != kNoVertex) {
    triangles.reserve(3 * (total + 2 * holes.size()));
    detail::ClipEars(polygon, joined, triangles);
    if (parallel::StopRequested()) return stopped();
  }
  return triangles;
}

std::vector<uint32_t> TriangulatePolygon(std::span<const Ring> rings) {
  // Hides the thread's token, so the steps never stop.
  const parallel::StopScope never_stopped(nullptr);
  return *TriangulatePolygonUnlessStopped(rings);
}

}  // namespace geometry
