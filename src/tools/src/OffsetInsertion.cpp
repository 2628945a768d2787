// Writing offset contours into a context as curves, circles or plain edges.
#include "detail/OffsetInsertion.h"

#include <algorithm>
#include <vector>

#include "detail/ElementHandles.h"
#include "model/EdgeInsertionResult.h"
#include "model/FaceFill.h"
#include "tools/OffsetSource.h"

namespace tools::detail {
namespace {

using Points = std::vector<cgmath::Point3<double>>;

// Writes each offset contour into the entities, keeping segments that came from one source curve
// together as a curve. InsertOffsetContours takes the world points into the context's local space
// and hands them to WriteContour, which splits the contour into runs of equal curve index. A run
// of two or more segments on a curve becomes a curve, and the rest become single edges. The first
// failed insertion stops the work and is returned.
bool IsFullCircle(const model::Curve& curve) {
  return curve.IsValid() && curve.GetType() == model::EntityType::kArcCurve && As<model::ArcCurve>(curve).IsCircle();
}

// Holds references only, so it must not outlive the operation or the entities.
class ContourWriter {
 public:
  ContourWriter(const model::ModelOperation& operation, const model::Entities& entities)
      : operation_(operation), entities_(entities) {}

  ToolVoidResult Edge(const cgmath::Point3<double>& start, const cgmath::Point3<double>& end) const {
    auto added = entities_.AddEdge(operation_, start, end, std::nullopt, model::FaceFill{.fill = true});
    if (!added) return std::unexpected(ToolErrorFromModelError(added.error()));
    return {};
  }

  ToolVoidResult Curve(std::span<const cgmath::Point3<double>> points, bool circle) const {
    auto added = entities_.AddCurve(operation_, points, circle, model::FaceFill{.fill = true});
    if (!added) return std::unexpected(ToolErrorFromModelError(added.error()));
    return {};
  }

 private:
  const model::ModelOperation& operation_;
  const model::Entities& entities_;
};

// The first segment that starts a new run, so that a run passing over the first point stays whole.
size_t WalkStart(const model::BoundaryContour& contour, size_t segments) {
  if (contour.curves.empty() || !contour.closed) return 0;
  for (size_t k = 0; k < segments; ++k) {
    // The segment before 0 is the last one. For curves 5, 5, 7, 5 the first change is at 2, so the
    // walk reads 7, 5, 5, 5 and the run of 5 is not cut in two.
    if (contour.curves[k] != contour.curves[(k + segments - 1) % segments]) return k;
  }
  return 0;
}

ToolVoidResult WriteContour(const ContourWriter& writer, const model::BoundaryContour& contour, Points points,
                            std::span<const model::Curve> curves) {
  const size_t count = points.size();
  // An open contour has one segment fewer than points; the caller has dropped contours with fewer
  // than two points, so this cannot wrap below zero.
  const size_t segments = contour.closed ? count : count - 1;
  const std::vector<uint64_t>& ids = contour.curves;
  const bool one_curve = !ids.empty() && ids.front() != kNoOffsetCurve &&
                         std::ranges::all_of(ids, [&](uint64_t id) { return id == ids.front(); });
  if (one_curve) {
    bool circle = false;
    if (contour.closed) {
      // A closed curve has to end where it began, so the first point is repeated. It is a circle
      // only if the source curve was a full one.
      points.push_back(points.front());
      circle = ids.front() < curves.size() && IsFullCircle(curves[ids.front()]);
    }
    return writer.Curve(points, circle);
  }

  const size_t start = WalkStart(contour, segments);
  Points walk;
  // One point more than there are segments: a closed contour of 4 points starting at 2 gives 2, 3,
  // 0, 1, 2.
  for (size_t i = 0; i <= segments; ++i) walk.push_back(points[(start + i) % count]);
  const auto id_at = [&](size_t segment) { return ids.empty() ? kNoOffsetCurve : ids[(segment + start) % segments]; };
  for (size_t first = 0; first < segments;) {
    const uint64_t id = id_at(first);
    size_t end = first + 1;
    while (end < segments && id_at(end) == id) ++end;
    if (id == kNoOffsetCurve || end - first < 2) {
      for (size_t j = first; j < end; ++j) {
        if (auto written = writer.Edge(walk[j], walk[j + 1]); !written) return written;
      }
    } else if (auto written = writer.Curve(std::span(walk).subspan(first, end - first + 1), false); !written) {
      return written;
    }
    first = end;
  }
  return {};
}

}  // namespace

ToolVoidResult InsertOffsetContours(const model::ModelOperation& operation, const model::Entities& entities,
                                    std::span<const model::BoundaryContour> contours,
                                    std::span<const model::Curve> curves, const cgmath::Affine3<double>& to_world) {
  const cgmath::Affine3<double> to_local = to_world.Inverse();
  const ContourWriter writer(operation, entities);
  for (const model::BoundaryContour& contour : contours) {
    if (contour.points.size() < 2) continue;
    Points local;
    // Leaves room for the closing point that WriteContour may add.
    local.reserve(contour.points.size() + 1);
    for (const cgmath::Point3<double>& point : contour.points) local.push_back(to_local(point));
    if (auto written = WriteContour(writer, contour, std::move(local), curves); !written) return written;
  }
  return {};
}

}  // namespace tools::detail
