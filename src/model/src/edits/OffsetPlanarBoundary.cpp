// Offsetting planar boundaries vertex by vertex in plane coordinates, with a union clean-up for closed results.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "core/detail/PlanarPolygon.h"
#include "edits/detail/OffsetClipping.h"
#include "edits/detail/OffsetCurveSupport.h"
#include "model/BoundaryOffset.h"
#include "model/StopCheck.h"

namespace model {
namespace {

using detail::kNoOffsetCurve;
using detail::OffsetPlanePath;
using detail::OffsetPoint;
using detail::OffsetPolygon;
using detail::OffsetRawPath;

using OffsetFailure = std::unexpected<std::string>;

// Serves as the smallest usable distance, edge length and arc radius, and as the gap below which
// two result points count as one.
constexpr double kOffsetZeroLength = 1e-9;
// The offset's own bound on a million times the distance plus the reach of its points, which keeps its plane
// arithmetic exact enough; points it makes beyond the coordinate range are refused where they are inserted.
constexpr double kOffsetReach = 1e9;

double OffsetDot(const OffsetPoint& a, const OffsetPoint& b) {
  return a.x * b.x + a.y * b.y;
}

// The validated input in the plane's coordinates.
struct OffsetInput {
  detail::Plane frame;
  std::vector<OffsetPlanePath> paths;
  // One flag stands for all contours, since mixed input is refused and an open contour must come
  // alone.
  bool closed = false;
  bool has_curves = false;
};

// Checks everything the later steps rely on: a usable normal and distance, one kind of contour, at
// least three points each, flat and bounded coordinates, and curve lists of matching length.
std::expected<OffsetInput, std::string> ProjectOffsetInput(std::span<const BoundaryContour> contours,
                                                           cgmath::Vector3<double> normal, double distance) {
  const double normal_squared = cgmath::LengthSquared(normal);
  // The squared length is tested because it turns non-finite for a bad component or an overflow;
  // 1e-18 corresponds to a normal 1e-9 long.
  if (contours.empty() || !std::isfinite(distance) || !(std::abs(distance) > kOffsetZeroLength) ||
      !std::isfinite(normal_squared) || !(normal_squared > 1e-18)) {
    return OffsetFailure("Enter a nonzero offset distance for a planar boundary.");
  }
  normal /= std::sqrt(normal_squared);
  if (contours.front().points.empty()) return OffsetFailure("Offset boundary is empty.");
  OffsetInput input{detail::MakeNormalFrame(contours.front().points.front(), normal), {}, contours.front().closed};
  for (const BoundaryContour& contour : contours) {
    if (contour.closed != input.closed || (!contour.closed && contours.size() > 1) || contour.points.size() < 3) {
      return OffsetFailure("Select at least two connected coplanar edges or a face.");
    }
    OffsetPlanePath& path = input.paths.emplace_back();
    for (const cgmath::Point3<double>& point : contour.points) {
      const cgmath::Vector3<double> from_origin = point - input.frame.origin;
      if (!std::isfinite(cgmath::LengthSquared(from_origin)) || std::abs(cgmath::Dot(normal, from_origin)) > 1e-8) {
        return OffsetFailure("Offset edges must lie in one plane.");
      }
      const OffsetPoint projected = input.frame.Project(point);
      // Sharp miters can reach about a million distances, so the distance uses up most of the
      // range: 999 leaves 1e6 for the coordinates, and 1000 leaves nothing.
      if (1000000.0 * std::abs(distance) + std::max(std::abs(projected.x), std::abs(projected.y)) > kOffsetReach) {
        return OffsetFailure("Offset is outside the supported coordinate range.");
      }
      path.points.push_back(projected);
    }
    // An open contour of five points has four segments; a closed one has a fifth back to its
    // start. An empty curve list is accepted and means no ids.
    const size_t segments = contour.closed ? contour.points.size() : contour.points.size() - 1;
    if (!contour.curves.empty() && contour.curves.size() != segments) {
      return OffsetFailure("Offset curves must name one curve per boundary segment.");
    }
    path.curves = contour.curves;
    input.has_curves =
        input.has_curves || std::ranges::any_of(contour.curves, [](uint64_t id) { return id != kNoOffsetCurve; });
  }
  return input;
}

// Offsets one contour point by point: miters at corners, radial steps on circular curves.
class RawContourOffset {
 public:
  RawContourOffset(const OffsetPlanePath& path, bool closed, bool notch_mode, double distance,
                   const std::map<uint64_t, OffsetPoint>& centres)
      : path_(path), closed_(closed), notch_mode_(notch_mode), distance_(distance), centres_(centres) {}

  // Finds all segment normals first, since a corner needs those on both sides, then emits the
  // shifted points in order. Call it once per object: it moves the result out and would append to
  // the old normals.
  std::expected<OffsetRawPath, std::string> Run() {
    const size_t n = path_.points.size();
    const size_t segments = closed_ ? n : n - 1;
    normals_.reserve(segments);
    for (size_t s = 0; s < segments; ++s) {
      const OffsetPoint along = path_.points[(s + 1) % n] - path_.points[s];
      const double length = std::hypot(along.x, along.y);
      if (length <= kOffsetZeroLength) return OffsetFailure("Offset boundary contains a zero-length edge.");
      // The normal points to the right of travel: along (1,0) it is (0,-1). A positive distance
      // therefore moves a counterclockwise contour outwards.
      normals_.push_back({along.y / length, -along.x / length});
    }
    for (size_t j = 0; j < n; ++j) {
      // The ends of an open path have no corner, so they move straight along their one segment's
      // direction. No segment starts at the last point, so it carries no curve.
      if (!closed_ && (j == 0 || j == n - 1)) {
        const size_t segment = j == 0 ? 0 : n - 2;
        Emit(Shifted(path_.points[j], DirectionAt(segment, path_.points[j]).direction),
             j == 0 ? CurveOf(0) : kNoOffsetCurve);
        continue;
      }
      if (auto corner = OffsetCorner(j, j == 0 ? segments - 1 : j - 1); !corner) return OffsetFailure(corner.error());
    }
    return std::move(raw_);
  }

 private:
  struct SegmentDirection {
    OffsetPoint direction;
    bool radial = false;
  };

  // Tries three cases in order: a smooth arc joint gives one point, an overlapping corner in notch
  // mode gives three, and any other corner gives one miter point.
  std::expected<void, std::string> OffsetCorner(size_t j, size_t incoming) {
    const OffsetPoint& p = path_.points[j];
    const SegmentDirection in = DirectionAt(incoming, p);
    const SegmentDirection out = DirectionAt(j, p);
    const double dot = OffsetDot(in.direction, out.direction);
    // Neighbouring segments of one arc share the same radial direction here, so a single shift
    // keeps the point on the concentric circle. The limit allows about 0.08 degrees between the
    // two directions.
    if ((in.radial || out.radial) && dot >= 0.999999) {
      Emit(Shifted(p, out.direction), CurveOf(j));
      return {};
    }
    const double turn = in.direction.x * out.direction.y - in.direction.y * out.direction.x;
    // The sign tells which side the offset lies on: with a positive distance, a right turn makes
    // the shifted segments overlap, while a left turn opens a gap for the miter.
    if (notch_mode_ && turn * distance_ < 0.0) {
      // The two offset lines cross here: going through the corner itself lets the union cut the overlap away.
      Emit(Shifted(p, in.direction), kNoOffsetCurve);
      Emit(p, kNoOffsetCurve);
      Emit(Shifted(p, out.direction), CurveOf(j));
      return {};
    }
    const double k = 1.0 + dot;
    // Opposite directions make k nearly zero, and the miter would run off without bound. In notch
    // mode the caller answers this error with the library's own offset.
    if (k < 1e-12) return OffsetFailure("Offset cannot turn back along the same line.");
    // Dividing by k makes the point lie the full distance from both lines. For directions (0,-1)
    // and (1,0), k is 1 and the miter is (1,-1), about 1.41 distances long.
    const OffsetPoint miter{(in.direction.x + out.direction.x) / k, (in.direction.y + out.direction.y) / k};
    Emit(Shifted(p, miter), CurveOf(j));
    return {};
  }

  // Gives the radial direction when the segment's curve has a fitted centre, otherwise the
  // segment's normal.
  SegmentDirection DirectionAt(size_t segment, const OffsetPoint& p) const {
    const OffsetPoint& normal = normals_[segment];
    if (path_.curves.empty()) return {normal};
    const auto centre = centres_.find(path_.curves[segment]);
    if (centre == centres_.end()) return {normal};
    const OffsetPoint radius_vector = p - centre->second;
    const double r = std::hypot(radius_vector.x, radius_vector.y);
    // The radius vector points away from the centre, so it is flipped when the normal points
    // towards it; both then lie on the same side.
    const double sg = OffsetDot(radius_vector, normal) < 0.0 ? -1.0 : 1.0;
    // The shifted point would have radius r plus the signed distance. Radius 5 moved inwards by 2
    // leaves 3, but radius 2 moved inwards by 3 would pass the centre, so the plain normal is
    // used.
    if (!(sg * distance_ + r > kOffsetZeroLength)) return {normal};
    return {radius_vector * (sg / r), true};
  }

  OffsetPoint Shifted(const OffsetPoint& p, const OffsetPoint& direction) const { return p + direction * distance_; }

  uint64_t CurveOf(size_t segment) const { return path_.curves.empty() ? kNoOffsetCurve : path_.curves[segment]; }

  // A curve id belongs to the segment that starts at the emitted point. The legs of a notch
  // therefore carry none, and only its last point names the outgoing segment's curve.
  void Emit(const OffsetPoint& point, uint64_t curve) {
    raw_.points.push_back(point);
    if (!path_.curves.empty()) raw_.curves.push_back(curve);
  }

  // This reference and the one to the centres must outlive the object.
  const OffsetPlanePath& path_;
  bool closed_;
  bool notch_mode_;
  double distance_;
  const std::map<uint64_t, OffsetPoint>& centres_;
  std::vector<OffsetPoint> normals_;
  OffsetRawPath raw_;
};

// The curve id of each segment of a result path: the id of the raw segment it lies on, the one nearest the segment
// the previous one was found on; nothing once the run stopped.
std::optional<std::vector<uint64_t>> RecoverOffsetCurves(const OffsetPolygon& result,
                                                         std::span<const OffsetRawPath> raw_paths,
                                                         const detail::SourceSegments& sources, bool closed) {
  // The path has been through CleanOffsetResult, so an open one has at least two points and the
  // subtraction cannot wrap.
  const size_t segments = closed ? result.size() : result.size() - 1;
  std::vector<uint64_t> curves(segments, kNoOffsetCurve);
  detail::SourceSegments::Found hint;
  for (size_t j = 0; j < segments; ++j) {
    if (StopRequested()) return std::nullopt;
    const std::optional<detail::SourceSegments::Found> found =
        sources.Find(hint.path, hint.segment, result[j], result[(j + 1) % result.size()]);
    // A segment without a match keeps the empty id, and the hint stays at the last match.
    if (!found) continue;
    const OffsetRawPath& source = raw_paths[found->path];
    curves[j] = source.curves.empty() ? kNoOffsetCurve : source.curves[found->segment];
    hint = *found;
  }
  return curves;
}

// Drops repeated points (and a closing repeat); false when too few points are left to keep the path.
bool CleanOffsetResult(OffsetPolygon& path, bool closed) {
  const auto same = [](const OffsetPoint& a, const OffsetPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y) <= kOffsetZeroLength;
  };
  OffsetPolygon kept;
  kept.reserve(path.size());
  for (const OffsetPoint& p : path) {
    // Compares with the last kept point, so a run of tiny steps still yields a new point once it
    // has moved far enough.
    if (kept.empty() || !same(kept.back(), p)) kept.push_back(p);
  }
  if (closed && kept.size() > 1 && same(kept.back(), kept.front())) kept.pop_back();
  path = std::move(kept);
  return path.size() >= (closed ? 3u : 2u);
}

}  // namespace

// Projects the contours, offsets each one on its own, resolves overlaps in the way the mode asks
// for, then lifts the result back into space and restores curve ids. A requested stop is returned
// as an error, with no partial result.
std::expected<std::vector<BoundaryContour>, std::string> OffsetPlanarBoundary(std::span<const BoundaryContour> contours,
                                                                              cgmath::Vector3<double> normal,
                                                                              double distance, bool keep_overlaps) {
  auto input = ProjectOffsetInput(contours, normal, distance);
  if (!input) return OffsetFailure(std::move(input.error()));
  const std::map<uint64_t, OffsetPoint> centres = detail::FitArcCentres(input->paths, input->closed);
  // Notches need the union to cut them away. Open paths and kept overlaps skip that step, so the
  // extra corner points would stay in their result.
  const bool notch_mode = input->closed && !keep_overlaps;

  const auto stopped = [] { return OffsetFailure(StoppedError().message); };
  std::vector<OffsetRawPath> raw_paths;
  std::optional<std::string> raw_failure;
  for (const OffsetPlanePath& path : input->paths) {
    if (StopRequested()) return stopped();
    auto raw = RawContourOffset(path, input->closed, notch_mode, distance, centres).Run();
    if (!raw) {
      raw_failure = std::move(raw.error());
      break;
    }
    raw_paths.push_back(std::move(*raw));
  }

  std::vector<OffsetPolygon> results;
  bool recover_curves = input->has_curves;
  if (raw_failure && !notch_mode) return OffsetFailure(std::move(*raw_failure));
  // One contour that cannot be offset sends all of them to the library's offset, starting again
  // from the input points. The raw paths are incomplete then, so no curve ids can be looked up.
  if (raw_failure) {
    std::vector<OffsetPolygon> plane_paths;
    for (const OffsetPlanePath& path : input->paths) plane_paths.push_back(path.points);
    results = detail::InflateOffsetPaths(plane_paths, distance);
    recover_curves = false;
  } else if (keep_overlaps) {
    // The points are copied because the raw paths are still needed to find the curve ids.
    for (const OffsetRawPath& raw : raw_paths) results.push_back(raw.points);
  } else if (!input->closed) {
    // Open input has been checked to be a single contour, so the front path is all there is.
    results.push_back(raw_paths.front().points);
    if (!detail::TrimPolylineLoops(results.front())) return stopped();
  } else {
    std::vector<OffsetPolygon> subjects;
    for (const OffsetRawPath& raw : raw_paths) subjects.push_back(raw.points);
    // The sign comes from the input, because an offset path can turn inside out. For a
    // counterclockwise 10 by 10 square moved by -2, the middle winds 1, the side strips 0 and the
    // corners -1, so a 6 by 6 square remains. At -6 the middle winds -3 and nothing is left.
    const bool negative_fill = detail::OffsetPathArea(input->paths.front().points) < 0.0;
    results = detail::UniteOffsetPaths(subjects, negative_fill);
  }

  std::optional<detail::SourceSegments> sources;
  // The raw paths must stay unchanged from here on, as the found indices are used to read their
  // curves.
  if (recover_curves) sources.emplace(raw_paths, input->closed);
  std::vector<BoundaryContour> offset;
  for (OffsetPolygon& path : results) {
    if (StopRequested()) return stopped();
    // A path that shrinks to too few points is dropped quietly; it becomes an error only when no
    // path is left.
    if (!CleanOffsetResult(path, input->closed)) continue;
    BoundaryContour& contour = offset.emplace_back();
    contour.closed = input->closed;
    for (const OffsetPoint& p : path) {
      contour.points.push_back(input->frame.origin + input->frame.x_axis * p.x + input->frame.y_axis * p.y);
    }
    if (!recover_curves) continue;
    std::optional<std::vector<uint64_t>> curves = RecoverOffsetCurves(path, raw_paths, *sources, input->closed);
    if (!curves) return stopped();
    contour.curves = std::move(*curves);
  }
  if (offset.empty()) return OffsetFailure("The offset collapses this boundary. Use a smaller distance.");
  return offset;
}

}  // namespace model
