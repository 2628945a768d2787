// Trimmed surfaces and shells: each cuts planar polygons along the polygons near them and keeps the regions whose
// samples a solid classification accepts.
#include "extrusion/detail/TrimmedShells.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "extrusion/detail/PolygonCuts.h"
#include "extrusion/detail/PolygonValidation.h"
#include "extrusion/detail/ShellChecks.h"
#include "foundation/geometry/BoxTree.h"

namespace model::detail::extrusion {
namespace {

using Point2D = cgmath::Point2<double>;
using Point3D = cgmath::Point3<double>;
using Vector3D = cgmath::Vector3<double>;

// Polygons farther apart than this cannot change a region selection of one another: the selection splits edges only
// where they touch and samples at most 1e-7 off a boundary, so a cutter beyond it is left out of the overlay.
constexpr double kCutterReach = 1e-6;

// The largest sampling step of Trim; faces farther from a sample than four steps cannot shorten it.
constexpr double kLargestStep = 1e-7;

ModelError DegeneratePolygon() {
  return ModelError::Geometry("extrusion produces a degenerate polygon");
}

std::expected<std::vector<Plane>, ModelError> FramesOf(std::span<const PolygonSet> polygons) {
  std::vector<Plane> frames;
  frames.reserve(polygons.size());
  for (const PolygonSet& polygon : polygons) {
    const std::optional<Plane> frame = FaceFrame(polygon);
    if (!frame) return std::unexpected(DegeneratePolygon());
    frames.push_back(*frame);
  }
  return frames;
}

// A face tree over the polygons' FaceReach boxes.
geometry::BoxTree ReachTree(std::span<const PolygonSet> polygons, std::span<const Plane> frames) {
  std::vector<cgmath::BBox3<double>> boxes;
  boxes.reserve(polygons.size());
  for (size_t i = 0; i < polygons.size(); ++i) boxes.push_back(FaceReach(polygons[i], frames[i]));
  geometry::BoxTree tree;
  tree.Build(std::move(boxes));
  return tree;
}

Point3D Lift(const Plane& plane, const Point2D& point) {
  return plane.origin + plane.x_axis * point.x + plane.y_axis * point.y;
}

// Appends what the cutter `u` adds to an overlay of `polygon` in `frame`: itself when it lies in that plane,
// otherwise the cut segments the two share, one two-point loop each.
void AppendCutter(PolygonSetList& input, const PolygonSet& polygon, const Plane& frame, const PolygonSet& u,
                  const Plane& frame_u) {
  if (frame.Coincides(frame_u)) {
    input.push_back(u);
    return;
  }
  for (std::vector<Point3D>& cut : IntersectionSegments(polygon, frame, u, frame_u)) input.push_back({std::move(cut)});
}

// Appends `polygon` and what every nearby cutter of the tree adds to it, in the cutters' order.
void AppendWithCutters(PolygonSetList& input, const PolygonSet& polygon, const Plane& frame,
                       std::span<const PolygonSet> cutters, std::span<const Plane> cutter_frames,
                       const geometry::BoxTree& tree) {
  input.push_back(polygon);
  for (const size_t u : tree.Query(FaceReach(polygon, frame), kCutterReach / 2)) {
    AppendCutter(input, polygon, frame, cutters[u], cutter_frames[u]);
  }
}

// The side quad of every edge of every loop of `face`, swept by `offset`.
void AppendSideQuads(PolygonSetList& polygons, const PolygonSet& face, const Vector3D& offset) {
  for (const std::vector<Point3D>& loop : face) {
    for (size_t k = 0; k < loop.size(); ++k) {
      const Point3D& p = loop[k];
      const Point3D& q = loop[(k + 1) % loop.size()];
      polygons.push_back({{p, q, q + offset, p + offset}});
    }
  }
}

// The signed volume the shell encloses, fanned from `reference`.
double SignedVolume(std::span<const PolygonSet> shell, const Point3D& reference) {
  double volume = 0.0;
  for (const PolygonSet& face : shell) {
    for (const std::vector<Point3D>& loop : face) {
      if (loop.size() < 3) continue;
      const Vector3D a = loop[0] - reference;
      for (size_t j = 1; j + 1 < loop.size(); ++j) {
        volume += cgmath::Dot(a, cgmath::Cross(loop[j] - reference, loop[j + 1] - reference)) / 6;
      }
    }
  }
  return volume;
}

// The inside test of the solid Trim builds: the old shell with the prism between face k and its moved copy added
// or removed.
class TrimmedSolid {
 public:
  TrimmedSolid(const ShellClassifier& classifier, const PolygonSet& face, const Plane& frame, double distance,
               bool adding)
      : classifier_(classifier),
        face_(face),
        frame_(frame),
        low_(std::min(distance, 0.0)),
        high_(std::max(distance, 0.0)),
        adding_(adding) {}

  std::expected<bool, ModelError> Contains(const Point3D& point) const {
    const std::expected<ShellSide, ModelError> side = classifier_.Classify(point);
    if (!side) return std::unexpected(side.error());
    if (*side == ShellSide::kOnSurface) {
      return std::unexpected(ModelError::Geometry("extrusion intersection has insufficient sampling clearance"));
    }
    const double height = cgmath::Dot(point - frame_.origin, frame_.normal);
    const bool in_prism = low_ < height && height < high_ && PointInFacePolygon(face_, frame_, frame_.Project(point));
    const bool inside = *side == ShellSide::kInside;
    return adding_ ? inside || in_prism : inside && !in_prism;
  }

 private:
  const ShellClassifier& classifier_;
  const PolygonSet& face_;
  const Plane& frame_;
  double low_;
  double high_;
  bool adding_;  // the prism joins the solid rather than leaving it
};

double DistanceToSegment(const Point3D& point, const Point3D& p, const Point3D& q) {
  const Vector3D edge = q - p;
  const double squared = cgmath::LengthSquared(edge);
  const double t = squared > 0.0 ? std::clamp(cgmath::Dot(point - p, edge) / squared, 0.0, 1.0) : 0.0;
  return cgmath::Distance(point, p + edge * t);
}

// Lowers `step` to a quarter of any plane or edge distance from `point` to the polygon above kPlanarTolerance.
void ShortenStep(double& step, const Point3D& point, const PolygonSet& polygon, const Plane& frame) {
  const auto lower = [&](double distance) {
    if (distance > kPlanarTolerance && distance / 4 < step) step = distance / 4;
  };
  lower(std::abs(cgmath::Dot(point - frame.origin, frame.normal)));
  for (const std::vector<Point3D>& loop : polygon) {
    for (size_t k = 0; k < loop.size(); ++k) lower(DistanceToSegment(point, loop[k], loop[(k + 1) % loop.size()]));
  }
}

}  // namespace

std::expected<TrimmedSurface, ModelError> SubtractClosedShell(const PolygonSet& surface,
                                                              std::span<const PolygonSet> shell) {
  const std::optional<Plane> plane = FaceFrame(surface);
  if (!plane) return std::unexpected(DegeneratePolygon());
  const std::expected<std::vector<Plane>, ModelError> frames = FramesOf(shell);
  if (!frames) return std::unexpected(frames.error());

  PolygonSetList input;
  AppendWithCutters(input, surface, *plane, shell, *frames, ReachTree(shell, *frames));

  const ShellClassifier classifier(shell, *frames);
  std::optional<ModelError> failure;
  bool trimmed = false;
  auto regions = SelectValidRegions(input, *plane, [&](Point2D t) {
    if (!PointInFacePolygon(surface, *plane, t)) return false;
    const std::expected<ShellSide, ModelError> side = classifier.Classify(Lift(*plane, t));
    if (!side) {
      failure = side.error();
      return false;
    }
    if (*side == ShellSide::kOutside) return true;
    trimmed = true;
    return false;
  });
  if (failure) return std::unexpected(*failure);
  if (!regions) return std::unexpected(std::move(regions.error()));
  if (!trimmed) return TrimmedSurface{{surface}, false};
  return TrimmedSurface{std::move(*regions), true};
}

std::expected<bool, ModelError> SweptOverlap(const PolygonSet& a, const PolygonSet& b, double distance) {
  if (auto valid = ValidatePolygon(a); !valid) return std::unexpected(std::move(valid.error()));
  const std::optional<Plane> frame_b = FaceFrame(b);
  if (!frame_b) return std::unexpected(DegeneratePolygon());
  const Plane frame_a = MakePolygonFrame(a);
  const Vector3D offset = frame_b->normal * distance;

  PolygonSetList prism{b, TranslatePolygons(b, offset)};
  AppendSideQuads(prism, b, offset);
  PolygonSetList input{a};
  for (const PolygonSet& wall : prism) {
    if (const std::optional<Plane> frame = FaceFrame(wall)) AppendCutter(input, a, frame_a, wall, *frame);
  }

  const double low = std::min(distance, 0.0) + kPlanarTolerance;
  const double high = std::max(distance, 0.0) - kPlanarTolerance;
  auto regions = SelectValidRegions(input, frame_a, [&](Point2D t) {
    if (!PointInFacePolygon(a, frame_a, t)) return false;
    const Point3D x = Lift(frame_a, t);
    const double height = cgmath::Dot(x - frame_b->origin, frame_b->normal);
    if (height <= low || height >= high) return false;
    const Point3D dropped = x - frame_b->normal * height;
    return !PointOnBoundary(b, dropped) && PointInFacePolygon(b, *frame_b, frame_b->Project(dropped));
  });
  if (!regions) return std::unexpected(std::move(regions.error()));
  return !regions->empty();
}

std::expected<TrimmedShell, ModelError> Trim(std::span<const PolygonSet> shell, size_t face_index, double distance) {
  if (auto closed = CheckClosedShell(shell); !closed) return std::unexpected(std::move(closed.error()));
  const std::expected<std::vector<Plane>, ModelError> shell_frames = FramesOf(shell);
  if (!shell_frames) return std::unexpected(shell_frames.error());
  const PolygonSet& face = shell[face_index];
  const Plane& frame = (*shell_frames)[face_index];

  // Compared with the cube of the tolerance as double arithmetic gives it.
  const double volume = SignedVolume(shell, face.front().front());
  if (std::abs(volume) <= kPlanarTolerance * kPlanarTolerance * kPlanarTolerance) {
    return std::unexpected(ModelError::Geometry("extrusion requires a shell with nonzero volume"));
  }
  const double orientation = volume > 0.0 ? 1.0 : -1.0;

  const size_t n = shell.size();
  const Vector3D offset = frame.normal * distance;
  PolygonSetList extended(shell.begin(), shell.end());
  extended.push_back(TranslatePolygons(face, offset));
  AppendSideQuads(extended, face, offset);
  const std::expected<std::vector<Plane>, ModelError> frames = FramesOf(extended);
  if (!frames) return std::unexpected(frames.error());

  // A side wall in the plane of a shell face other than the moving one is trimmed together with that face.
  std::vector<std::vector<size_t>> groups(extended.size());
  for (size_t j = 0; j < extended.size(); ++j) {
    size_t target = j;
    for (size_t i = 0; j > n && i < n; ++i) {
      if (i != face_index && (*frames)[j].Coincides((*frames)[i])) {
        target = i;
        break;
      }
    }
    groups[target].push_back(j);
  }

  const ShellClassifier classifier(shell, *shell_frames);
  const TrimmedSolid solid(classifier, face, frame, distance, orientation * distance > 0.0);
  const geometry::BoxTree tree = ReachTree(extended, *frames);
  const double first_step = std::min(std::abs(distance) * 0.125, kLargestStep);

  TrimmedShell result;
  result.faces.resize(n);
  PolygonSetList all;
  for (size_t g = 0; g < groups.size(); ++g) {
    const std::vector<size_t>& members = groups[g];
    if (members.empty()) continue;
    const Plane& plane = (*frames)[g];
    PolygonSetList input;
    for (const size_t j : members) AppendWithCutters(input, extended[j], plane, extended, *frames, tree);

    // A moved face or side wall in the plane of a shell face is that face's business where the two overlap.
    std::vector<size_t> covering;
    for (size_t i = 0; g >= n && i < n; ++i) {
      if ((*shell_frames)[i].Coincides(plane)) covering.push_back(i);
    }

    std::optional<ModelError> failure;
    auto regions = SelectValidRegions(input, plane, [&](Point2D t) {
      const bool in_member =
          std::ranges::any_of(members, [&](size_t j) { return PointInFacePolygon(extended[j], plane, t); });
      if (!in_member) return false;
      if (std::ranges::any_of(covering, [&](size_t i) { return PointInFacePolygon(shell[i], plane, t); })) {
        return false;
      }
      const Point3D x = Lift(plane, t);
      double step = first_step;
      for (const size_t u : tree.FindNear(x, 4 * kLargestStep)) ShortenStep(step, x, extended[u], (*frames)[u]);
      const Vector3D outward = plane.normal * (orientation * step);
      const std::expected<bool, ModelError> behind = solid.Contains(x - outward);
      const std::expected<bool, ModelError> ahead = solid.Contains(x + outward);
      if (!behind) failure = behind.error();
      if (!ahead) failure = ahead.error();
      return behind && ahead && *behind && !*ahead;
    });
    if (failure) return std::unexpected(*failure);
    if (!regions) return std::unexpected(std::move(regions.error()));

    all.insert(all.end(), regions->begin(), regions->end());
    if (g < n) {
      result.faces[g] = std::move(*regions);
    } else if (g == n) {
      result.cap = std::move(*regions);
    } else {
      std::ranges::move(*regions, std::back_inserter(result.sides));
    }
  }
  if (auto closed = CheckClosedShell(all); !closed) return std::unexpected(std::move(closed.error()));
  return result;
}

}  // namespace model::detail::extrusion
