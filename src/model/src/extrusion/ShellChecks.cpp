// Closed shells: the closure check over a point hash and a point tree, and point classification by ray parity over
// a face tree.
#include "extrusion/detail/ShellChecks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

#include "core/detail/SpatialGrid.h"
#include "derived/detail/Shells.h"
#include "extrusion/detail/PolygonCuts.h"
#include "extrusion/detail/PolygonValidation.h"

namespace model::detail::extrusion {
namespace {

using Point3D = cgmath::Point3<double>;
using Vector3D = cgmath::Vector3<double>;

// The distinct points of a shell: a point within kPlanarTolerance of a listed one is that one (the first listed).
class DistinctPoints {
 public:
  DistinctPoints() { grid_.cell_size = kCellSize; }

  void Add(const Point3D& point) {
    if (Find(point)) return;
    grid_.Insert(EntityId{points_.size()}, {point, point});
    points_.push_back(point);
  }

  std::span<const Point3D> Points() const { return points_; }

 private:
  // Any size above twice the tolerance keeps a point's neighbours within the cells next to its own.
  static constexpr double kCellSize = 1e-6;

  std::optional<size_t> Find(const Point3D& point) const {
    const Vector3D reach{kPlanarTolerance, kPlanarTolerance, kPlanarTolerance};
    const std::optional<std::vector<EntityId>> candidates = grid_.Query({point - reach, point + reach});
    if (candidates) {
      for (const EntityId id : *candidates) {
        if (SamePoint(points_[id.GetValue()], point)) return id.GetValue();
      }
      return std::nullopt;
    }
    // Only a point with a NaN gets here, and it matches nothing.
    const auto found = std::ranges::find_if(points_, [&](const Point3D& p) { return SamePoint(p, point); });
    return found == points_.end() ? std::nullopt : std::optional<size_t>(found - points_.begin());
  }

  SpatialGrid grid_;
  std::vector<Point3D> points_;
};

// One stretch of an edge between two distinct points, lower index first; `forward` when it runs from lower to
// higher.
struct Stretch {
  size_t low = 0;
  size_t high = 0;
  bool forward = false;
};

// Appends the stretches into which the distinct points lying on the edge from p to q split it.
void SplitEdge(const Point3D& p, const Point3D& q, std::span<const Point3D> points, const geometry::BoxTree& tree,
               std::vector<Stretch>& stretches) {
  const Vector3D edge = q - p;
  const double length = cgmath::Length(edge);
  if (length <= kPlanarTolerance) return;
  const double slack = kPlanarTolerance / length;
  std::vector<std::pair<double, size_t>> on_edge;
  // A point reaching the edge lies within twice the tolerance of its box; the query grows by twice its argument.
  for (const size_t index : tree.Query(cgmath::BBox3<double>::FromCorners(p, q), 2 * kPlanarTolerance)) {
    const Point3D& v = points[index];
    const double t = cgmath::Dot(v - p, edge) / (length * length);
    if (t >= -slack && t <= 1.0 + slack && cgmath::Distance(v, p + edge * t) <= kPlanarTolerance) {
      on_edge.emplace_back(std::clamp(t, 0.0, 1.0), index);
    }
  }
  std::ranges::sort(on_edge);
  for (size_t k = 1; k < on_edge.size(); ++k) {
    const size_t from = on_edge[k - 1].second;
    const size_t to = on_edge[k].second;
    stretches.push_back({std::min(from, to), std::max(from, to), from < to});
  }
}

std::vector<cgmath::BBox3<double>> PointBoxes(std::span<const Point3D> points) {
  std::vector<cgmath::BBox3<double>> boxes;
  boxes.reserve(points.size());
  for (const Point3D& point : points) boxes.push_back({point, point});
  return boxes;
}

// The directions the classifier tries in turn: the containment directions after the first.
std::span<const Vector3D, 6> RayDirections() {
  return std::span(ContainmentRayDirections()).subspan<1, 6>();
}

double MaxMagnitude(const Point3D& p) {
  return std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)});
}

// Whether the half-line from `start` along `direction` may come within the tolerance of the box. The margin adds a
// relative part far above the rounding of a hit point, so the exact tests after it see every face they would accept.
// A NaN never rules a box out.
bool RayMayReach(const cgmath::BBox3<double>& box, const Point3D& start, const Vector3D& direction) {
  const double scale = std::max({1.0, MaxMagnitude(box.min), MaxMagnitude(box.max), MaxMagnitude(start)});
  const double margin = 2 * kPlanarTolerance + 1e-10 * scale;
  const std::array<double, 3> lows{box.min.x - margin, box.min.y - margin, box.min.z - margin};
  const std::array<double, 3> highs{box.max.x + margin, box.max.y + margin, box.max.z + margin};
  const std::array<double, 3> from{start.x, start.y, start.z};
  const std::array<double, 3> along{direction.x, direction.y, direction.z};
  double near = 0.0;
  double far = std::numeric_limits<double>::infinity();
  for (size_t axis = 0; axis < 3; ++axis) {
    if (along[axis] == 0.0) {
      if (from[axis] < lows[axis] || from[axis] > highs[axis]) return false;
      continue;
    }
    double t0 = (lows[axis] - from[axis]) / along[axis];
    double t1 = (highs[axis] - from[axis]) / along[axis];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > near) near = t0;
    if (t1 < far) far = t1;
    if (near > far) return false;
  }
  return true;
}

bool OnFace(const PolygonSet& face, const Plane& frame, const Point3D& point) {
  return PointOnBoundary(face, point) || PointInFacePolygon(face, frame, frame.Project(point));
}

}  // namespace

std::expected<void, ModelError> CheckClosedShell(std::span<const PolygonSet> shell) {
  DistinctPoints distinct;
  for (const PolygonSet& face : shell) {
    if (auto valid = ValidatePolygon(face); !valid) return valid;
    for (const std::vector<Point3D>& loop : face) {
      for (const Point3D& point : loop) distinct.Add(point);
    }
  }
  const std::span<const Point3D> points = distinct.Points();
  geometry::BoxTree tree;
  tree.Build(PointBoxes(points));

  std::vector<Stretch> stretches;
  for (const PolygonSet& face : shell) {
    for (const std::vector<Point3D>& loop : face) {
      for (size_t k = 0; k < loop.size(); ++k) SplitEdge(loop[k], loop[(k + 1) % loop.size()], points, tree, stretches);
    }
  }
  std::ranges::sort(stretches, {}, [](const Stretch& s) { return std::tie(s.low, s.high); });
  for (size_t first = 0; first < stretches.size();) {
    size_t last = first;
    int32_t balance = 0;
    while (last < stretches.size() && stretches[last].low == stretches[first].low &&
           stretches[last].high == stretches[first].high) {
      balance += stretches[last].forward ? 1 : -1;
      ++last;
    }
    if (last - first != 2 || balance != 0) {
      return std::unexpected(
          ModelError::Geometry("extrusion intersecting cuts require a closed, consistently oriented shell"));
    }
    first = last;
  }
  return {};
}

ShellClassifier::ShellClassifier(std::span<const PolygonSet> shell, std::span<const Plane> frames)
    : shell_(shell), frames_(frames) {
  std::vector<cgmath::BBox3<double>> boxes;
  boxes.reserve(shell.size());
  for (size_t i = 0; i < shell.size(); ++i) boxes.push_back(FaceReach(shell[i], frames[i]));
  tree_.Build(std::move(boxes));
  for (size_t ray = 0; ray < kRayCount; ++ray) {
    for (size_t i = 0; i < frames.size(); ++i) {
      if (std::abs(cgmath::Dot(RayDirections()[ray], frames[i].normal)) <= kPlanarTolerance) {
        parallel_faces_[ray].push_back(i);
      }
    }
  }
}

std::expected<ShellSide, ModelError> ShellClassifier::Classify(const Point3D& point) const {
  for (const size_t i : tree_.FindNear(point, 2 * kPlanarTolerance)) {
    if (frames_[i].Contains(point) && OnFace(shell_[i], frames_[i], point)) return ShellSide::kOnSurface;
  }
  for (size_t ray = 0; ray < kRayCount; ++ray) {
    if (std::ranges::any_of(parallel_faces_[ray], [&](size_t i) { return frames_[i].Contains(point); })) continue;
    const Vector3D& direction = RayDirections()[ray];
    bool abandoned = false;
    size_t hits = 0;
    const auto reached = [&](const cgmath::BBox3<double>& box) { return RayMayReach(box, point, direction); };
    for (const size_t i : tree_.CollectWhere(reached)) {
      const Plane& frame = frames_[i];
      const double along = cgmath::Dot(direction, frame.normal);
      if (std::abs(along) <= kPlanarTolerance) continue;
      const double t = cgmath::Dot(frame.origin - point, frame.normal) / along;
      if (t <= kPlanarTolerance) continue;
      const Point3D hit = point + direction * t;
      if (PointOnBoundary(shell_[i], hit)) {
        abandoned = true;
        break;
      }
      if (PointInFacePolygon(shell_[i], frame, frame.Project(hit))) ++hits;
    }
    if (!abandoned) return hits % 2 == 1 ? ShellSide::kInside : ShellSide::kOutside;
  }
  return std::unexpected(ModelError::Geometry("extrusion cannot classify a degenerate solid intersection"));
}

std::expected<ShellSide, ModelError> ClassifyPointInShell(std::span<const PolygonSet> shell,
                                                          std::span<const Plane> frames, const Point3D& point) {
  return ShellClassifier(shell, frames).Classify(point);
}

}  // namespace model::detail::extrusion
