// Exact ray casting against every face of every visible occurrence, and the vertex box of a context's occurrences.
#include "model/RayCast.h"

#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "derived/detail/SplitSegment.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/ContextOccurrence.h"
#include "model/Vertex.h"

namespace model {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;
using Loop3 = std::vector<Point>;

constexpr double kParallelDot = 1e-12;
// This and the rim distance are lengths in root coordinates, measured along or around the unit
// direction, whereas `min_distance` and a hit's distance count multiples of the ray's own
// direction vector.
constexpr double kFrontDistance = 1e-12;
constexpr double kRimDistance = 1e-9;

// `include_hidden` lifts only the hidden flag; a step on an invisible layer still rules out the
// occurrence.
bool RayPassesContainers(const InstancePath& path, bool include_hidden) {
  for (const DrawingElement& step : path.GetSteps()) {
    if (!step.IsLayerVisible() || (!include_hidden && step.IsHidden())) return false;
  }
  return true;
}

// Index 0 pairs with the last point, so the closing side is measured too. Hole loops count like
// the outer one.
bool RayMeetsRim(const Point& point, const std::vector<Loop3>& loops) {
  for (const Loop3& loop : loops) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const Point& previous = loop[i == 0 ? loop.size() - 1 : i - 1];
      if (detail::DistanceToSegment(point, detail::SplitSegment{previous, loop[i], {}}) <= kRimDistance) return true;
    }
  }
  return false;
}

// The two coordinates left once the normal's dominant axis is dropped.
struct RayProjection {
  int a = 0;
  int b = 1;
  std::pair<double, double> Of(const Point& p) const {
    const double values[] = {p.x, p.y, p.z};
    return {values[a], values[b]};
  }
};

// Dropping the largest component keeps the projected face from collapsing to a line. A normal of
// (0.6, 0.8, 0) drops y and gives {0, 2}; on a tie x is dropped before y, and y before z.
RayProjection ProjectionAlong(const Vector& n) {
  const double x = std::abs(n.x);
  const double y = std::abs(n.y);
  const double z = std::abs(n.z);
  if (y <= x && z <= x) return {1, 2};
  if (y >= z) return {0, 2};
  return {0, 1};
}

// Even-odd crossings of the loop by a ray from the point along the first projected axis.
bool RayPointInLoop(const Point& point, const Loop3& loop, const RayProjection& projection) {
  const auto [pa, pb] = projection.Of(point);
  bool inside = false;
  for (size_t i = 0; i < loop.size(); ++i) {
    const auto [ca, cb] = projection.Of(loop[i]);
    const auto [qa, qb] = projection.Of(loop[i == 0 ? loop.size() - 1 : i - 1]);
    // A corner level with the point counts as not above it, so a ray through a corner shared by a
    // rising pair of sides toggles once. A level side fails the first test, which also keeps the
    // divisor from being zero.
    if ((pb < qb) != (pb < cb) && pa < (pb - cb) * (qa - ca) / (qb - cb) + ca) inside = !inside;
  }
  return inside;
}

// The first loop is the outer one and must exist; the others are holes, and a point within one is
// outside the face.
bool RayPointInFace(const Point& point, const std::vector<Loop3>& loops, const Vector& normal) {
  const RayProjection projection = ProjectionAlong(normal);
  if (!RayPointInLoop(point, loops.front(), projection)) return false;
  for (size_t hole = 1; hole < loops.size(); ++hole) {
    if (!loops[hole].empty() && RayPointInLoop(point, loops[hole], projection)) return false;
  }
  return true;
}

class RayCaster {
 public:
  // The ray is held by reference and must outlive the caster, and `length` must be its direction's
  // nonzero length.
  RayCaster(const cgmath::Ray<double>& ray, double length, bool include_hidden, double min_distance)
      : ray_(ray),
        length_(length),
        unit_(ray.direction / length),
        include_hidden_(include_hidden),
        min_distance_(min_distance) {}

  void Test(const ContextOccurrence& occurrence) {
    if (!RayPassesContainers(occurrence.path, include_hidden_)) return;
    for (const Face& face : occurrence.entities.GetFaces()) TestFace(occurrence, face);
  }

  // Moves the hit out, so call it once, after the walk has finished.
  std::optional<RayHit> TakeBest() { return std::move(best_); }

 private:
  void TestFace(const ContextOccurrence& occurrence, const Face& face) {
    if (!face.IsLayerVisible() || (!include_hidden_ && face.IsHidden())) return;
    const std::vector<Loop3> loops = face.LoopPolygons(occurrence.transform);
    if (loops.empty()) return;
    const std::optional<Vector> normal = geometry::PolygonNormal(loops.front());
    if (!normal) return;
    const double facing = cgmath::Dot(*normal, unit_);
    if (std::abs(facing) <= kParallelDot) return;
    // `t` is a length, as `unit_` has length one. From z = 10 along (0, 0, -2) to a face at z = 0
    // with normal (0, 0, 1), facing is -1, `t` is 10 and the reported distance is 5.
    const double t = cgmath::Dot(loops.front().front() - ray_.origin, *normal) / facing;
    if (t <= kFrontDistance) return;
    const double distance = t / length_;
    // On equal distances the face met first stays. Testing this before the loops spares farther
    // faces the costlier containment work.
    if (min_distance_ > distance || (best_ && distance >= best_->distance)) return;
    const Point point = ray_.origin + unit_ * t;
    // The rim goes first because the even-odd test can fall either way for a point on an edge; a
    // hit on a hole's rim therefore counts as well.
    if (!RayMeetsRim(point, loops) && !RayPointInFace(point, loops, *normal)) return;
    auto path = occurrence.path.AttachLeaf(face);
    // A face whose path cannot be attached leaves the earlier best in place, so it does not shadow
    // faces behind it.
    if (path) best_ = RayHit{std::move(*path), face, point, distance};
  }

  const cgmath::Ray<double>& ray_;
  double length_;
  Vector unit_;
  bool include_hidden_;
  double min_distance_;
  std::optional<RayHit> best_;
};

}  // namespace

std::expected<std::optional<RayHit>, ModelError> CastRay(const InstancePath& path, const cgmath::Ray<double>& ray,
                                                         bool include_hidden, double min_distance) {
  const double squared = cgmath::LengthSquared(ray.direction);
  const double length = std::sqrt(squared);
  // The square is tested as well as the root: components near 1e-200 underflow to zero and those
  // near 1e200 overflow to infinity, and both are refused, as is NaN.
  if (squared == 0.0 || !std::isfinite(length)) {
    return std::unexpected(ModelError(ModelError::kInvalidState, "a ray needs a finite, nonzero direction"));
  }
  RayCaster caster(ray, length, include_hidden, min_distance);
  auto walked = VisitContextOccurrences(path, [&](const ContextOccurrence& o) { caster.Test(o); });
  if (!walked) return std::unexpected(std::move(walked.error()));
  return caster.TakeBest();
}

std::optional<cgmath::BBox3<double>> ContextBounds(const InstancePath& path) {
  std::optional<cgmath::BBox3<double>> box;
  // An unusable path gives no box: the walk then makes no call.
  (void)VisitContextOccurrences(path, [&](const ContextOccurrence& o) {
    for (const Vertex& vertex : o.entities.GetVertices()) {
      // The box starts at the first vertex, so a context without vertices yields nothing instead
      // of an empty box. No visibility is tested here, so hidden geometry counts.
      if (!box) box = cgmath::BBox3<double>::Empty();
      box->Grow(o.transform(vertex.GetPosition()));
    }
  });
  return box;
}

}  // namespace model
