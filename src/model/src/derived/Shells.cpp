// Shells of edge-connected faces and the parity tests that tell whether a point lies inside a closed set of faces.
#include "derived/detail/Shells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/PlanarPolygon.h"
#include "derived/detail/FaceSets.h"

namespace model::detail {
namespace {
namespace shells {

using Point3 = cgmath::Point3<double>;
using Vector3 = cgmath::Vector3<double>;

// Serves both as a distance, for heights and boundary gaps, and as the limit on the dot product of
// ray direction and face normal below which the two count as parallel.
constexpr double kTolerance = 1e-9;

// The slab test of a half-line against a box; the far ends are stretched by a few ulps so that a ray grazing a box
// face is not lost to rounding. A NaN never rules a box out.
bool RayMeetsBox(const cgmath::BBox3<double>& box, const Point3& start, const Vector3& direction) {
  const std::array<double, 3> lows{box.min.x, box.min.y, box.min.z};
  const std::array<double, 3> highs{box.max.x, box.max.y, box.max.z};
  const std::array<double, 3> from{start.x, start.y, start.z};
  const std::array<double, 3> along{direction.x, direction.y, direction.z};
  // Starting at zero limits the test to the half-line: a box wholly behind the start ends with a
  // negative far value and is rejected.
  double near = 0.0;
  double far = std::numeric_limits<double>::infinity();
  for (size_t axis = 0; axis < 3; ++axis) {
    // A zero direction component divides to infinities: of opposite sign when the start lies
    // strictly between the two sides, which limits nothing, and of equal sign when it lies
    // outside, which leaves no overlap.
    double t0 = (lows[axis] - from[axis]) / along[axis];
    double t1 = (highs[axis] - from[axis]) / along[axis];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > near) near = t0;
    if (t1 * 1.0000000000000007 < far) far = t1 * 1.0000000000000007;
  }
  return !(near > far);
}

bool NearLoopBoundary(const std::vector<std::vector<Point3>>& loops, const Point3& point) {
  for (const std::vector<Point3>& loop : loops) {
    for (size_t k = 0; k < loop.size(); ++k) {
      const Point3& a = loop[k];
      const Vector3 edge = loop[(k + 1) % loop.size()] - a;
      const double squared = cgmath::Dot(edge, edge);
      // A repeated point gives an edge of zero length; it is measured as a single point instead of
      // dividing by zero.
      const double t = squared > 0 ? std::clamp(cgmath::Dot(point - a, edge) / squared, 0.0, 1.0) : 0.0;
      if (cgmath::Length(point - (a + edge * t)) <= kTolerance) return true;
    }
  }
  return false;
}

// The parity of the candidate faces the ray crosses, or nothing when the ray is ambiguous.
std::optional<bool> ParityAlong(std::span<const FacePolygon> faces, std::span<const size_t> candidates,
                                const Point3& point, const Vector3& direction) {
  bool inside = false;
  for (const size_t i : candidates) {
    const FacePolygon& face = faces[i];
    if (face.loops.empty() || face.loops.front().empty()) continue;
    // The first corner of the outer loop stands for the whole face plane, so the loops must be
    // planar and match the normal.
    const double height = cgmath::Dot(face.loops.front().front() - point, face.normal);
    const double along = cgmath::Dot(direction, face.normal);
    // A ray parallel to the plane either misses the face or runs within its plane, where no single
    // crossing exists to count.
    if (std::abs(along) <= kTolerance) {
      if (std::abs(height) <= kTolerance) return std::nullopt;
      continue;
    }
    // With a height of 6 and a slope of 0.5 the ray reaches the plane at t = 12. A plane at or
    // behind the point is not counted, and neither is a NaN.
    const double t = height / along;
    if (!(t > 0)) continue;
    const Point3 hit = point + direction * t;
    // Faces that share this edge might count the hit twice or not at all, so the whole ray is
    // given up and the caller tries another direction.
    if (NearLoopBoundary(face.loops, hit)) return std::nullopt;
    if (face.Contains(hit)) inside = !inside;
  }
  return inside;
}

}  // namespace shells
}  // namespace

// Even-odd test over all loops together: a point in a hole crosses the outer loop and the hole an
// odd number of times each, which cancels to outside.
bool FacePolygon::Contains(const cgmath::Point3<double>& point) const {
  const Plane frame = MakeAuxiliaryAxisFrame(point, normal);
  bool inside = false;
  for (const std::vector<shells::Point3>& loop : loops) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const cgmath::Vector3<double> a = loop[i] - point;
      const cgmath::Vector3<double> b = loop[(i + 1) % loop.size()] - point;
      const double ya = cgmath::Dot(a, frame.y_axis);
      const double yb = cgmath::Dot(b, frame.y_axis);
      // A corner at exactly zero counts as below, so a corner shared by two edges is not counted
      // twice where the loop passes through the line. Edges level with the line are skipped too,
      // which keeps yb - ya from being zero below.
      if ((ya > 0) == (yb > 0)) continue;
      // For a = (2, -1) and b = (4, 3) the right side is 2 * -1 / 4 = -0.5; 2 exceeds it, matching
      // a crossing at x = 2.5, ahead of the point.
      const double xa = cgmath::Dot(a, frame.x_axis);
      const double xb = cgmath::Dot(b, frame.x_axis);
      // The edge crosses the line through the point along the x axis; count it when it does so ahead of the point.
      if (xa > (xb - xa) * ya / (yb - ya)) inside = !inside;
    }
  }
  return inside;
}

// Unlike the parity test this has no ambiguous answer: a ray parallel to the face is a miss, even
// within its plane, and a hit on the boundary falls to whichever side Contains puts it.
bool FacePolygon::HitByRay(const cgmath::Point3<double>& origin, const cgmath::Vector3<double>& direction) const {
  if (loops.empty() || loops.front().empty()) return false;
  const double along_normal = cgmath::Dot(direction, normal);
  if (std::abs(along_normal) < 1e-12) return false;
  const double t = cgmath::Dot(loops.front().front() - origin, normal) / along_normal;
  if (!(t > 0)) return false;
  return Contains(origin + direction * t);
}

// The result runs parallel to the input, and shells are numbered from zero in order of first
// appearance. Faces that touch only at a vertex are not joined by that.
std::vector<uint32_t> GroupFacesByEdges(std::span<const Face> faces) {
  FaceSets sets(faces.size());
  // Each use of an edge beside the index of its face, read from the records; sorted, the uses of an edge end up side
  // by side and join their faces.
  std::vector<std::pair<EntityId, size_t>> uses;
  // The records of the first face's model serve all faces, so they must share one model. If that
  // model is gone, no uses are gathered and every face becomes its own shell.
  if (const std::shared_ptr<ModelState> state = faces.empty() ? nullptr : faces.front().GetState().lock()) {
    const RecordStore& records = state->entities;
    uses.reserve(3 * faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
      for (const EntityId loop : records[faces[i].GetId()].payload.Get<FaceRecord>().loops) {
        for (const EntityId use : records[loop].payload.Get<LoopRecord>().edge_uses) {
          uses.emplace_back(records[use].payload.Get<EdgeUseRecord>().edge, i);
        }
      }
    }
  }
  std::ranges::sort(uses);
  // Joining neighbours is enough for an edge with more than two faces: uses by faces 0, 2 and 5
  // join 0 with 2 and 2 with 5.
  for (size_t k = 1; k < uses.size(); ++k) {
    if (uses[k].first == uses[k - 1].first) sets.Join(uses[k - 1].second, uses[k].second);
  }
  constexpr uint32_t kUnnumbered = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> number_of_root(faces.size(), kUnnumbered);
  std::vector<uint32_t> shells;
  shells.reserve(faces.size());
  uint32_t next = 0;
  for (size_t i = 0; i < faces.size(); ++i) {
    // A reference, so numbering the first face of a set also numbers the rest: roots 2, 1, 2, 1
    // give 0, 1, 0, 1.
    uint32_t& number = number_of_root[sets.Root(i)];
    if (number == kUnnumbered) number = next++;
    shells.push_back(number);
  }
  return shells;
}

// The order is the order of trial. The directions written out here have no zero component, so none
// of them runs parallel to an axis-aligned face.
const std::array<cgmath::Vector3<double>, 7>& ContainmentRayDirections() {
  static const std::array<cgmath::Vector3<double>, 7> directions = {
      ProbeDirection(),
      cgmath::Normalized(cgmath::Vector3<double>{1.0, 0.371, 0.529}),
      cgmath::Normalized(cgmath::Vector3<double>{0.217, 1.0, 0.613}),
      cgmath::Normalized(cgmath::Vector3<double>{0.419, 0.283, 1.0}),
      cgmath::Normalized(cgmath::Vector3<double>{-1.0, 0.723, 0.193}),
      cgmath::Normalized(cgmath::Vector3<double>{0.631, -1.0, 0.457}),
      cgmath::Normalized(cgmath::Vector3<double>{0.829, 0.137, -1.0})};
  return directions;
}

// Every face gets a box, even one without points, so that a box's index is also its face's index.
// The outer loop suffices because holes lie within it.
std::vector<cgmath::BBox3<double>> FaceBoxes(std::span<const FacePolygon> faces, double margin) {
  std::vector<cgmath::BBox3<double>> boxes;
  boxes.reserve(faces.size());
  const cgmath::Vector3<double> grow{margin, margin, margin};
  for (const FacePolygon& face : faces) {
    cgmath::BBox3<double> box;
    if (!face.loops.empty()) {
      for (const shells::Point3& p : face.loops.front()) box.Grow(p);
    }
    if (!box.IsEmpty()) box = {box.min - grow, box.max + grow};
    boxes.push_back(box);
  }
  return boxes;
}

// The first unambiguous ray decides; nothing comes back when all directions are ambiguous. A tree
// must be built over boxes in the order of the faces, since its items are used as face indices.
std::optional<bool> PointInsideFaces(std::span<const FacePolygon> faces, const cgmath::Point3<double>& point,
                                     const geometry::BoxTree* tree) {
  std::vector<size_t> all;
  if (tree == nullptr) {
    all.resize(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) all[i] = i;
  }
  for (const cgmath::Vector3<double>& direction : ContainmentRayDirections()) {
    const std::vector<size_t> candidates =
        tree == nullptr ? all : tree->CollectWhere([&](const cgmath::BBox3<double>& box) {
          return shells::RayMeetsBox(box, point, direction);
        });
    // Tests whether there is an answer, not what it is: a definite "outside" also ends the search.
    if (const std::optional<bool> inside = shells::ParityAlong(faces, candidates, point, direction)) return inside;
  }
  return std::nullopt;
}

}  // namespace model::detail

namespace model {

// Cuts the face with one line of constant y in its plane and returns the middle of the widest
// stretch inside, which keeps the point away from the sides the line crosses.
std::optional<cgmath::Point3<double>> FaceInteriorPoint(std::span<const std::vector<cgmath::Point3<double>>> loops,
                                                        const cgmath::Vector3<double>& normal) {
  if (loops.empty() || loops.front().empty()) return std::nullopt;
  const detail::Plane frame = detail::MakeAuxiliaryAxisFrame(loops.front().front(), normal);
  // Plane coordinates of every loop point, loop by loop.
  std::vector<std::vector<cgmath::Point2<double>>> projected;
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (const std::vector<cgmath::Point3<double>>& loop : loops) {
    std::vector<cgmath::Point2<double>>& points = projected.emplace_back();
    for (const cgmath::Point3<double>& p : loop) {
      const cgmath::Vector3<double> offset = p - frame.origin;
      points.push_back({cgmath::Dot(offset, frame.x_axis), cgmath::Dot(offset, frame.y_axis)});
      low = std::min(low, points.back().y);
      high = std::max(high, points.back().y);
    }
  }
  // Off the middle, so that a scan line rarely runs through a vertex of a regular shape.
  const double scan = low + (high - low) * 0.5137;
  std::vector<double> crossings;
  for (const std::vector<cgmath::Point2<double>>& points : projected) {
    for (size_t i = 0; i < points.size(); ++i) {
      const cgmath::Point2<double>& a = points[i];
      const cgmath::Point2<double>& b = points[(i + 1) % points.size()];
      // The half-open comparison gives each closed loop an even number of crossings, even through
      // a vertex, and skips level edges that would divide by zero.
      if ((scan < a.y) == (scan < b.y)) continue;
      crossings.push_back(a.x + (b.x - a.x) * (scan - a.y) / (b.y - a.y));
    }
  }
  std::ranges::sort(crossings);
  if (crossings.size() < 2) return std::nullopt;
  std::optional<double> middle;
  double widest = 0.0;
  // Sorted crossings alternate between entering and leaving the face. A face from 0 to 10 with a
  // hole from 4 to 9 gives 0, 4, 9, 10: stretches of 4 and 1, so the middle is 2.
  for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
    const double width = crossings[i + 1] - crossings[i];
    if (width > widest) {
      widest = width;
      middle = (crossings[i] + crossings[i + 1]) * 0.5;
    }
  }
  // Stretches of zero width never qualify, so a face collapsed onto a line can end here without a
  // point.
  if (!middle) return std::nullopt;
  return frame.origin + frame.x_axis * *middle + frame.y_axis * scan;
}

}  // namespace model
