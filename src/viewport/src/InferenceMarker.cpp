// The inference marker: shapes in screen space, chosen and coloured by the first record that snaps to geometry.
#include "detail/InferenceMarker.h"

#include <cmath>
#include <optional>
#include <variant>

#include "detail/Inference.h"
#include "viewport/InputPoint.h"
#include "viewport/View.h"

namespace viewport::detail {
namespace {

using ScreenPoint = cgmath::Point2<float>;
using MarkerShape = std::vector<ScreenPoint>;

namespace marker_color {
constexpr drawing::OverlayColor kDark{0.08f, 0.08f, 0.08f, 1.0f};
constexpr drawing::OverlayColor kLight{0.95f, 0.95f, 0.95f, 1.0f};
constexpr drawing::OverlayColor kEndpointGreen{0.0f, 0.72f, 0.18f, 1.0f};
constexpr drawing::OverlayColor kMidpointCyan{0.0f, 0.78f, 0.88f, 1.0f};
constexpr drawing::OverlayColor kEdgeRed{0.9f, 0.05f, 0.05f, 1.0f};
constexpr drawing::OverlayColor kFaceBlue{0.1f, 0.35f, 0.95f, 1.0f};
constexpr drawing::OverlayColor kSectionOrange{1.0f, 0.5f, 0.0f, 1.0f};
constexpr drawing::OverlayColor kMagenta{0.78f, 0.1f, 0.72f, 1.0f};
constexpr drawing::OverlayColor kAxisRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr drawing::OverlayColor kAxisGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr drawing::OverlayColor kAxisBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr drawing::OverlayColor kNeutralGrey{0.5f, 0.5f, 0.5f, 1.0f};
}  // namespace marker_color

// Each marker is drawn twice, the outline shape at the outer size and the fill over it at the
// inner size. The difference, 6.5 - 5.0 = 1.5, is the visible border of a disc or an upright
// square.
constexpr float kOuterMarkerSize = 6.5f;
constexpr float kInnerMarkerSize = 5.0f;
// The cross arms narrow by the same 1.5, from 2.5 to 1.0, so their long sides get the same border
// width.
constexpr float kOuterCrossHalfWidth = 2.5f;
constexpr float kInnerCrossHalfWidth = 1.0f;
// Half the side of the open square of a point lined up with another one without snapping to geometry.
constexpr float kFromPointSquareHalfSide = 5.0f;
constexpr float kFromPointSquareLineWidth = 1.5f;
constexpr int32_t kSolidLine = 0;
constexpr int32_t kFromPointLineStyle = 2;

enum class MarkerForm { Disc, Square, Diamond, Cross };

// `outline` colours the larger shape drawn first, `fill` the smaller one drawn on top.
struct MarkerLook {
  MarkerForm form;
  drawing::OverlayColor outline;
  drawing::OverlayColor fill;
};

// For the kinds that snap to geometry; empty for the others.
std::optional<MarkerLook> MarkerLookOf(InferenceType kind) {
  using namespace marker_color;
  // Covers the same kinds as the bit mask behind SnapsToGeometry. A kind added to the mask but not
  // here would be picked as the snapped record and then draw nothing.
  switch (kind) {
    case InferenceType::Origin:
      return MarkerLook{MarkerForm::Disc, kLight, kDark};
    case InferenceType::Endpoint:
      return MarkerLook{MarkerForm::Disc, kDark, kEndpointGreen};
    case InferenceType::Intersection:
      return MarkerLook{MarkerForm::Cross, kDark, kEdgeRed};
    case InferenceType::Midpoint:
      return MarkerLook{MarkerForm::Disc, kDark, kMidpointCyan};
    case InferenceType::OnEdge:
      return MarkerLook{MarkerForm::Square, kDark, kEdgeRed};
    case InferenceType::OnFace:
      return MarkerLook{MarkerForm::Diamond, kDark, kFaceBlue};
    case InferenceType::GuidePoint:
      return MarkerLook{MarkerForm::Disc, kDark, kDark};
    case InferenceType::OnSection:
      return MarkerLook{MarkerForm::Square, kDark, kSectionOrange};
    case InferenceType::Perpendicular:
      return MarkerLook{MarkerForm::Disc, kDark, kMagenta};
    case InferenceType::Snap:
      return MarkerLook{MarkerForm::Diamond, kDark, kMagenta};
    default:
      return std::nullopt;
  }
}

// `cross_half_width` matters only to the cross; the other forms are given by `size` alone.
MarkerShape MarkerShapeOf(MarkerForm form, ScreenPoint centre, float size, float cross_half_width) {
  switch (form) {
    case MarkerForm::Disc:
      return MarkerDisc(centre, size);
    case MarkerForm::Square:
      return MarkerSquare(centre, size, false);
    case MarkerForm::Diamond:
      return MarkerSquare(centre, size, true);
    case MarkerForm::Cross:
      return MarkerCross(centre, size, cross_half_width);
  }
  return {};
}

// An empty optional equals none of the axis kinds, so an alignment without an axis gets the
// neutral grey.
drawing::OverlayColor AxisColor(const std::optional<InferenceType>& axis) {
  if (axis == InferenceType::OnRedAxis) return marker_color::kAxisRed;
  if (axis == InferenceType::OnGreenAxis) return marker_color::kAxisGreen;
  if (axis == InferenceType::OnBlueAxis) return marker_color::kAxisBlue;
  return marker_color::kNeutralGrey;
}

// The bar from C - L u to C + L u, `w` to either side along v.
void MarkerCrossBar(MarkerShape& shape, ScreenPoint c, float length, float w, ScreenPoint u, ScreenPoint v) {
  // The corners run round the bar, and the diagonal from a to d splits it into two triangles. `u`
  // and `v` must be perpendicular unit vectors for `length` and `w` to be true screen lengths.
  const ScreenPoint a = c - u * length - v * w;
  const ScreenPoint b = c + u * length - v * w;
  const ScreenPoint d = c + u * length + v * w;
  const ScreenPoint e = c - u * length + v * w;
  shape.insert(shape.end(), {a, b, d, a, d, e});
}

// The result points into the vector and is valid only while that vector is alive and unchanged.
// Null means that no record has the kind.
const Inference* FirstOfKind(const std::vector<Inference>& inferences, InferenceType kind) {
  for (const Inference& inference : inferences) {
    if (inference.Kind() == kind) return &inference;
  }
  return nullptr;
}

// Record order decides here: the first record that snaps sets the marker's look, whatever follows
// it.
const Inference* FirstSnappingToGeometry(const std::vector<Inference>& inferences) {
  for (const Inference& inference : inferences) {
    if (SnapsToGeometry(inference.Kind())) return &inference;
  }
  return nullptr;
}

// The broken line in the axis colour from the source to the point, then the source's own marker.
void DrawFromPointSource(ToolView& view, const InferredFromPoint& from, const cgmath::Point3<double>& position) {
  // The colour, width and style set on the view stay in force for later drawing calls, so the line
  // style is put back to solid before the source's marker is drawn.
  view.SetOverlayColor(AxisColor(from.axis));
  view.SetOverlayLineWidth(1);
  view.SetOverlayLineStyle(kFromPointLineStyle);
  const cgmath::Point3<double> line[] = {from.sourcePosition, position};
  view.DrawOverlayPrimitives(drawing::kPathSegments, line);
  view.SetOverlayLineStyle(kSolidLine);

  // The source is drawn as a point of its own with a single record. SourceKind never yields a
  // from-point kind, so DrawInferenceMarker does not come back here and the recursion stops after
  // one level.
  InputPointData source;
  source.valid = true;
  source.position = from.sourcePosition;
  // The source variant and the payload variant are different types, so visiting unwraps the held
  // record and wraps it again. The Inference constructor then checks it against the kind.
  source.inferences.emplace_back(
      SourceKind(from.source), std::visit([](const auto& payload) { return InferencePayload(payload); }, from.source));
  DrawInferenceMarker(view, source);
}

}  // namespace

// A fan of 24 triangles of 15 degrees each, written as 72 separate points because the shape is
// drawn as plain triangles. The last triangle ends at i = 24, a full turn, and closes the disc.
MarkerShape MarkerDisc(ScreenPoint centre, float radius) {
  constexpr int kSteps = 24;
  const float step = 6.2831855f / kSteps;
  const auto at = [&](int i) {
    const float angle = static_cast<float>(i) * step;
    return ScreenPoint{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
  };
  MarkerShape shape;
  shape.reserve(3 * kSteps);
  for (int i = 0; i < kSteps; ++i) shape.insert(shape.end(), {centre, at(i), at(i + 1)});
  return shape;
}

// `h` is half the side of the upright square, but the distance from centre to corner for the
// diamond. Either way the shape is two triangles sharing a diagonal and reaches h from the centre
// along x and y.
MarkerShape MarkerSquare(ScreenPoint centre, float h, bool diamond) {
  const float x = centre.x;
  const float y = centre.y;
  if (diamond) return {{x, y - h}, {x + h, y}, {x, y + h}, {x, y - h}, {x, y + h}, {x - h, y}};
  return {{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y - h}, {x + h, y + h}, {x - h, y + h}};
}

// Two diagonal bars that together fit a square of half side `radius`. The bar length is shortened
// by the half width so that its corners stay inside. With radius 5 and half width 1, length is
// 7.07 - 1 = 6.07, and a corner lies at 0.7071 * (6.07 + 1) = 5.
MarkerShape MarkerCross(ScreenPoint centre, float radius, float half_width) {
  constexpr float s = 0.70710677f;
  const float length = radius / s - half_width;
  MarkerShape shape;
  shape.reserve(12);
  MarkerCrossBar(shape, centre, length, half_width, {s, s}, {-s, s});
  MarkerCrossBar(shape, centre, length, half_width, {s, -s}, {s, s});
  return shape;
}

void DrawInferenceMarker(ToolView& view, const InputPointData& point) {
  if (!point.valid) return;
  // The alignment line comes before the point's own marker, which is therefore painted over its
  // end. It is also drawn before the projection check, so it does not depend on the point itself
  // being projectable. A held point shows no alignment.
  if (!point.held) {
    if (const Inference* from = FirstOfKind(point.inferences, InferenceType::FromPoint)) {
      DrawFromPointSource(view, from->PayloadAs<InferredFromPoint>(), point.position);
    }
  }
  const ProjectedPoint projected = view.ProjectWithDepth(point.position);
  if (!projected.valid) return;
  const ScreenPoint c = projected.screen;

  std::optional<MarkerLook> look;
  // Order of precedence: a held point looks like an endpoint whatever its records say, then the
  // first record that snaps to geometry, then the open square of a mere alignment. A point with
  // none of these gets no marker.
  if (point.held) {
    look = MarkerLookOf(InferenceType::Endpoint);
  } else if (const Inference* snapped = FirstSnappingToGeometry(point.inferences)) {
    look = MarkerLookOf(snapped->Kind());
  } else if (FirstOfKind(point.inferences, InferenceType::FromPoint) != nullptr) {
    const float h = kFromPointSquareHalfSide;
    // The first corner is repeated as the fifth point because a path strip does not close itself.
    const ScreenPoint square[] = {
        {c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}, {c.x - h, c.y - h}};
    view.SetOverlayColor(marker_color::kDark);
    view.SetOverlayLineWidth(kFromPointSquareLineWidth);
    view.DrawOverlayScreenPrimitives(drawing::kPathStrip, square);
    // The open square has neither outline nor fill shape, so the two-pass drawing below is
    // skipped.
    return;
  }
  if (!look) return;
  view.SetOverlayColor(look->outline);
  view.DrawOverlayScreenPrimitives(drawing::kPathTriangles,
                                   MarkerShapeOf(look->form, c, kOuterMarkerSize, kOuterCrossHalfWidth));
  view.SetOverlayColor(look->fill);
  view.DrawOverlayScreenPrimitives(drawing::kPathTriangles,
                                   MarkerShapeOf(look->form, c, kInnerMarkerSize, kInnerCrossHalfWidth));
}

}  // namespace viewport::detail

namespace viewport {

void InputPoint::Draw(ToolView& view) const {
  detail::DrawInferenceMarker(view, *data_);
}

}  // namespace viewport
