// The sweep planner: checks the path and the profile, places the profile on the path's start plane and carries it
// from mitre plane to mitre plane, collecting caps and side faces, then hands them to the integration.
#include <cmath>
#include <cstdint>
#include <ranges>
#include <string>
#include <utility>

#include "core/detail/FaceLoops.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/ValueChecks.h"
#include "solids/detail/SweepPlan.h"
#include "topology/detail/PlannedFacesReach.h"

namespace model::detail {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// Path points closer than this are one point; a profile point moving less than this stays put.
constexpr double kSweepPathTolerance = 1e-8;
// Consecutive directions whose dot product is below this turn back on themselves.
constexpr double kSweepReversingDot = -0.999999;
// 4096 points make 4095 segments, the upper limit that the refusal in PlanSweep names.
constexpr size_t kSweepMaxPathPoints = 4096;
constexpr uint64_t kSideFaceLimit = 100'000;

ModelError SweepRefusal(std::string message) {
  return ModelError::Geometry(std::move(message));
}

// Entry i is the unit vector from point i to point i + 1. The path must not be empty, or the size
// passed to reserve would wrap around; PlanSweep checks the length first. The first point ends no
// segment but still has its coordinates checked.
std::expected<std::vector<Vector>, ModelError> PathDirections(std::span<const Point> path) {
  std::vector<Vector> directions;
  directions.reserve(path.size() - 1);
  for (size_t i = 0; i < path.size(); ++i) {
    if (!cgmath::IsFinite(path[i])) return std::unexpected(SweepRefusal("Path coordinates must be finite."));
    if (!IsInCoordinateRange(path[i])) return std::unexpected(SweepRefusal(CoordinateRangeMessage("path points")));
    if (i == 0) continue;
    const Vector step = path[i] - path[i - 1];
    const double length = cgmath::Length(step);
    if (length < kSweepPathTolerance) return std::unexpected(SweepRefusal("Path contains a zero-length segment."));
    directions.push_back(step / length);
  }
  return directions;
}

// Slides every point along `direction` onto the plane through `origin` with normal `normal`.
void SlideOntoPlane(PolygonSet& section, const Vector& direction, const Point& origin, const Vector& normal) {
  // Moving a distance t along the direction closes t times this value of the gap to the plane.
  // With a gap of 3 and a dot product of 0.5, a point slides by 6. The value must not be zero, so
  // the direction may not lie in the plane.
  const double along = cgmath::Dot(normal, direction);
  for (auto& loop : section) {
    for (Point& q : loop) q = q + direction * (cgmath::Dot(normal, origin - q) / along);
  }
}

// The next section: every point moves along `direction` onto the mitre plane, never backwards. On the closing
// segment of a ring each point must land on its start position, which it then takes exactly.
std::expected<PolygonSet, ModelError> CarrySection(const PolygonSet& current, const Vector& direction,
                                                   const Point& origin, const Vector& normal,
                                                   const PolygonSet* closing_onto) {
  PolygonSet next = current;
  const double along = cgmath::Dot(normal, direction);
  for (size_t l = 0; l < next.size(); ++l) {
    for (size_t k = 0; k < next[l].size(); ++k) {
      Point& q = next[l][k];
      // The distance the point still has to travel. Take a path along x to (1, 0) that turns
      // towards y, with the mitre line x + y = 1. A point at (0, 0.5) gets t = 0.5, while one at
      // (0, 2) gets t = -1 and is refused because it would have to move backwards.
      const double t = cgmath::Dot(normal, origin - q) / along;
      if (!std::isfinite(t) || t < -kSweepPathTolerance) {
        return std::unexpected(SweepRefusal("Profile crosses the inside of this bend or the rotation axis."));
      }
      // A point that is already on the plane keeps its exact coordinates instead of picking up
      // rounding.
      if (std::abs(t) > kSweepPathTolerance) q = q + direction * t;
      if (closing_onto != nullptr) {
        const Point& start = (*closing_onto)[l][k];
        // Written as a negated comparison so that a distance that is not a number is refused as
        // well.
        if (!(cgmath::Distance(q, start) < kSweepPathTolerance)) {
          return std::unexpected(SweepRefusal("This closed path twists the profile."));
        }
        q = start;
      }
    }
  }
  return next;
}

PolygonSet ReversedLoops(PolygonSet polygon) {
  ReversePolygons(polygon);
  return polygon;
}

}  // namespace

std::expected<SweepPlan, ModelError> PlanSweep(const Face& profile, const std::shared_ptr<ModelState>& state,
                                               std::span<const Point> path) {
  // Null is tested first because the later conditions depend on a state. The comparison also
  // refuses a profile that belongs to another model state.
  const auto live = [&] { return state != nullptr && profile.IsValid() && profile.GetState().lock() == state; };
  if (!live()) return std::unexpected(SweepRefusal("Sweep requires a live profile face."));
  // The path is still unchecked here. The analysis copes with that: it skips segments with
  // non-finite ends and finds no edges for a path of fewer than two points.
  SweepNeighbourhood neighbourhood = AnalyseSweepNeighbourhood(*state, profile, path);
  if (!live()) return std::unexpected(SweepRefusal("Sweep requires a live profile face."));
  if (path.size() < 2 || path.size() > kSweepMaxPathPoints) {
    return std::unexpected(SweepRefusal("Choose a connected path with 1 to 4095 segments."));
  }
  // This call sets profile_attached, so it has to come before JoinsNeighbours is asked.
  if (auto counted = CountProfileEdgeUses(*state, profile, neighbourhood); !counted) {
    return std::unexpected(std::move(counted.error()));
  }
  auto directions = PathDirections(path);
  if (!directions) return std::unexpected(std::move(directions.error()));
  const bool joins = neighbourhood.JoinsNeighbours();

  auto read = ReadExtrusionFace(profile, cgmath::Affine3<double>());
  if (!read) return std::unexpected(std::move(read.error()));
  PolygonSet polygon = std::move(*read);
  const std::optional<Vector> outer_normal = geometry::PolygonNormal(polygon.front());
  for (size_t h = 1; h < polygon.size(); ++h) {
    const std::optional<Vector> hole_normal = geometry::PolygonNormal(polygon[h]);
    // Holes must wind against the outer loop. A positive dot product means both wind the same way,
    // so the hole is reversed.
    if (outer_normal && hole_normal && cgmath::Dot(*outer_normal, *hole_normal) > 0.0) {
      std::ranges::reverse(polygon[h]);
    }
  }
  if (auto valid = ValidateSweepPolygon(polygon); !valid) return std::unexpected(std::move(valid.error()));

  uint64_t profile_edges = 0;
  for (const auto& loop : polygon) profile_edges += loop.size();
  const uint64_t segments = directions->size();
  // Dividing the limit avoids a product that could overflow. The extra one allows for the strip
  // that links a joined profile to the start section. Nine segments allow 100,000 / 10 = 10,000
  // profile edges.
  const uint64_t allowance = segments + 1 > kSideFaceLimit ? 0 : kSideFaceLimit / (segments + 1);
  if (profile_edges > allowance)
    return std::unexpected(SweepRefusal("This sweep exceeds the 100,000 side-face limit."));

  const Vector& d0 = directions->front();
  const double facing = cgmath::Dot(*outer_normal, d0);
  // If the first segment ran within the profile's plane, sliding the profile along it would
  // flatten the section to a line.
  if (!std::isfinite(facing) || std::abs(facing) < kSweepPathTolerance) {
    return std::unexpected(SweepRefusal("The starting path edge is parallel to the profile plane."));
  }
  // A free profile is turned to face along the path. A joined one keeps its winding, which its
  // neighbours' shared edges rely on.
  if (facing < 0.0 && !joins) ReversePolygons(polygon);
  const PolygonSet unmoved = polygon;

  const bool closed = cgmath::Distance(path.front(), path.back()) < kSweepPathTolerance;
  Vector start_normal = d0;
  if (closed) {
    if (path.size() <= 4) return std::unexpected(SweepRefusal("A closed path needs at least three segments."));
    const Vector& dl = directions->back();
    if (cgmath::Dot(d0, dl) < kSweepReversingDot) return std::unexpected(SweepRefusal("Path reverses direction."));
    // The start section of a ring lies on the mitre plane between the last and first segments, so
    // the closing segment can end on it. Directions (1, 0, 0) and (0, 1, 0) give about (0.707,
    // 0.707, 0).
    start_normal = cgmath::Normalized(d0 + dl);
  }
  PolygonSet start = polygon;
  SlideOntoPlane(start, d0, path.front(), start_normal);
  if (auto valid = ValidateSweepPolygon(start); !valid) return std::unexpected(std::move(valid.error()));

  SweptSurface surface;
  // Gives the leg number to all faces added since the last call and leaves earlier entries alone.
  // After a start cap and four sides, legs reads 0, 1, 1, 1, 1.
  const auto close_leg = [&](size_t leg) { surface.legs.resize(surface.faces.size(), leg); };
  // A joined profile gets a strip from its original outline to the start section instead of a cap.
  // A free one gets a cap facing backwards, and a free ring needs neither.
  if (joins) {
    if (auto sides = AppendSweepSideFaces(unmoved, start, surface.faces); !sides) {
      return std::unexpected(std::move(sides.error()));
    }
  } else if (!closed) {
    surface.faces.push_back(ReversedLoops(start));
  }
  close_leg(0);

  PolygonSet current = start;
  for (size_t s = 0; s < segments; ++s) {
    const Vector& ds = (*directions)[s];
    const bool last = s + 1 == segments;
    // The last section of an open path stays perpendicular to its segment. Elsewhere the plane
    // halves the bend, so both neighbouring segments share one section.
    Vector mitre = ds;
    if (!last) {
      const Vector& de = (*directions)[s + 1];
      if (cgmath::Dot(ds, de) < kSweepReversingDot) return std::unexpected(SweepRefusal("Path reverses direction."));
      mitre = cgmath::Normalized(ds + de);
    } else if (closed) {
      mitre = start_normal;
    }
    auto next = CarrySection(current, ds, path[s + 1], mitre, last && closed ? &start : nullptr);
    if (!next) return std::unexpected(std::move(next.error()));
    if (auto valid = ValidateSweepPolygon(*next); !valid) return std::unexpected(std::move(valid.error()));
    if (auto sides = AppendSweepSideFaces(current, *next, surface.faces); !sides) {
      return std::unexpected(std::move(sides.error()));
    }
    close_leg(s + 1);
    current = std::move(*next);
  }
  if (!closed) {
    // Recorded only when a joined profile faces against the path, so IntegrateSweep looks for an
    // end face in that case alone. The index is taken before the push, so it is the cap's own
    // position.
    if (joins && facing < 0.0) surface.end_cap_index = surface.faces.size();
    surface.faces.push_back(std::move(current));
    close_leg(segments + 1);
  }
  if (surface.faces.empty()) return std::unexpected(SweepRefusal("The sweep produces no surface."));
  // The second argument equals the highest leg number in use: the last segment's for a ring, the
  // end cap's for an open path.
  if (auto clear = CheckSweepSelfCrossing(surface, closed ? segments : segments + 1, closed); !clear) {
    return std::unexpected(std::move(clear.error()));
  }
  auto plan = IntegrateSweep(*state, profile, neighbourhood, path, std::move(surface));
  // The range check needs a finished plan; a failed one skips it and returns its own error.
  if (plan &&
      !PlannedFacesStayInRange(*state, state->FindOwnerContext(profile.GetId()).value_or(0), plan->planned_faces)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("swept geometry")));
  }
  return plan;
}

}  // namespace model::detail
