// Building the display shapes of texts and linear dimensions, and placing their labels on the screen.
#include "drawing/AnnotationShape.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "drawing/MeasureLabel.h"
#include "foundation/units/LengthFormat.h"
#include "model/EntityType.h"
#include "model/LinearDimension.h"
#include "model/Text.h"

namespace drawing {

namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;
using Pixel = cgmath::Point2<float>;

// Turns texts and linear dimensions into world-space segments, pixel-sized figures and a measured
// label box. BuildAnnotationShape picks a builder by element type, and each builder fills in
// geometry and placement before calling SetLabel, which measures with the font fields already in
// the shape. Figures and labels hang either on a world anchor or on a fraction of the viewport,
// and GetLabelScreenRect resolves that placement against a view to give the label's rectangle in
// pixels.
constexpr float kUnstyledFontSize = 14;
constexpr float kLeaderDotRadius = 2.5f;
constexpr int kLeaderDotTriangles = 10;
constexpr float kArrowLength = 9;
constexpr float kArrowHalfWidth = 3;

// The test is exact: any offset other than zero, however short, counts as one.
bool IsNonZero(const Vector& v) {
  return v.x != 0 || v.y != 0 || v.z != 0;
}

ScreenPlacement AnchoredAt(const Point& anchor) {
  return ScreenPlacement{anchor, {0, 0}};
}

AnnotationShape StyledShape(const model::TextStyle& style) {
  AnnotationShape shape;
  shape.font_family = style.font;
  shape.font_size = static_cast<float>(style.size);
  shape.color = {style.color.red, style.color.green, style.color.blue, style.color.alpha};
  shape.has_style = true;
  return shape;
}

AnnotationFigure LeaderDot(const Point& anchor) {
  AnnotationFigure dot{AnchoredAt(anchor), {}};
  const auto rim = [](int i) {
    const double angle = 2 * std::numbers::pi * i / kLeaderDotTriangles;
    return Pixel{kLeaderDotRadius * static_cast<float>(std::cos(angle)),
                 kLeaderDotRadius * static_cast<float>(std::sin(angle))};
  };
  // A fan around the anchor. The modulo makes the last triangle, i = 9, end on rim(0) itself, so
  // the disc closes without a rounding gap.
  for (int i = 0; i < kLeaderDotTriangles; ++i) {
    dot.triangles.insert(dot.triangles.end(), {Pixel{0, 0}, rim(i), rim((i + 1) % kLeaderDotTriangles)});
  }
  return dot;
}

std::optional<AnnotationShape> BuildTextShape(const model::Text& text, const cgmath::Affine3<double>& transform) {
  const model::TextStyle style = text.GetStyle();
  // A screen position wins over the model point: the transform, the point and the leader are then
  // left out.
  if (const auto position = text.GetScreenPosition()) {
    const Pixel fractions{static_cast<float>(position->x), static_cast<float>(position->y)};
    return BuildScreenTextShape(text.GetText(), fractions, style);
  }
  // The leader is a displacement, so it goes through TransformVector, while the point takes the
  // whole transform.
  return BuildLeaderTextShape(text.GetText(), transform(text.GetPoint()), transform.TransformVector(text.GetLeader()),
                              style);
}

AnnotationShape BuildLinearDimensionShape(const model::LinearDimension& dimension,
                                          const cgmath::Affine3<double>& transform, const units::UnitSettings& units,
                                          const ScreenProjector& view) {
  const Point start = transform(dimension.GetStart());
  const Point end = transform(dimension.GetEnd());
  // Measured between the transformed ends, so the text follows the transform's scale: 2 units
  // under a uniform scale of 3 are formatted as 6.
  const std::string length = units::FormatLength(cgmath::Distance(start, end), units);
  return BuildDimensionShape(start, end, transform.TransformVector(dimension.GetOffset()),
                             model::ExpandDimensionText(dimension.GetText(), length), view);
}

}  // namespace

void AnnotationShape::SetLabel(std::string text, bool centred) {
  const LabelSize measured = MeasureLabel(text, font_size, font_family);
  // The padding is 8 by 2 pixels in total at font size 14 and grows with the font: size 28 gives
  // pad 2, so 16 by 4. RecordAnnotationShape insets the glyphs by half of this and must change
  // with it.
  const float pad = font_size / kUnstyledFontSize;
  label_size = {measured.width + 8 * pad, measured.height + 2 * pad};
  label_offset = centred ? Pixel{-label_size.x / 2, -label_size.y / 2} : Pixel{0, 0};
  label = std::move(text);
}

std::optional<AnnotationShape> BuildAnnotationShape(const model::DrawingElement& element,
                                                    const cgmath::Affine3<double>& transform,
                                                    const units::UnitSettings& units, const ScreenProjector& view) {
  // Checked before the type and state are read; an invalid element gives no shape, as does an
  // element of another type.
  if (!element.IsValid()) return std::nullopt;
  switch (element.GetType()) {
    case model::EntityType::kText:
      return BuildTextShape(model::Text(element.GetState(), element.GetId()), transform);
    case model::EntityType::kLinearDimension:
      return BuildLinearDimensionShape(model::LinearDimension(element.GetState(), element.GetId()), transform, units,
                                       view);
    default:
      return std::nullopt;
  }
}

AnnotationShape BuildScreenTextShape(std::string label, Pixel position, const model::TextStyle& style) {
  AnnotationShape shape = StyledShape(style);
  // Without an anchor, GetLabelScreenRect reads the position as fractions of the view's size.
  shape.label_placement = ScreenPlacement{std::nullopt, position};
  shape.SetLabel(std::move(label), false);
  return shape;
}

AnnotationShape BuildLeaderTextShape(std::string label, const Point& point, const Vector& leader,
                                     const model::TextStyle& style) {
  AnnotationShape shape = StyledShape(style);
  // A zero leader gets neither line nor dot, and the label is then centred on the point itself.
  if (IsNonZero(leader)) {
    shape.segments = {point, point + leader};
    shape.figures.push_back(LeaderDot(point));
  }
  shape.label_placement = AnchoredAt(point + leader);
  shape.SetLabel(std::move(label), true);
  return shape;
}

AnnotationShape BuildDimensionShape(const Point& start, const Point& end, const Vector& offset, std::string label,
                                    const ScreenProjector& view) {
  AnnotationShape shape;
  const Point a = start + offset;
  const Point b = end + offset;
  // The extension lines run from the measured points to the shifted ends. With a zero offset they
  // would have no length, so only the line from a to b remains.
  if (IsNonZero(offset)) shape.segments = {start, a, end, b};
  shape.segments.insert(shape.segments.end(), {a, b});

  const std::optional<Pixel> screen_a = view.ProjectPoint(a);
  const std::optional<Pixel> screen_b = view.ProjectPoint(b);
  // The arrowheads have a fixed pixel size but follow the line's screen direction, so both ends
  // must project. Otherwise the shape keeps its segments and label without arrowheads.
  if (screen_a && screen_b) {
    const Pixel delta = *screen_b - *screen_a;
    const float pixels = std::hypot(delta.x, delta.y);
    // Ends that fall on one pixel position have no direction, and dividing by zero would spoil the
    // triangles.
    if (pixels > 0 && std::isfinite(pixels)) {
      const Pixel d = delta * (1 / pixels);
      // Perpendicular to d and also of length 1. A delta of (30, 40) gives pixels 50, d (0.6, 0.8)
      // and e (0.8, -0.6), so along is (5.4, 7.2) and across (2.4, -1.8).
      const Pixel e{d.y, -d.x};
      const Pixel along = d * kArrowLength;
      const Pixel across = e * kArrowHalfWidth;
      shape.figures.push_back({AnchoredAt(a), {Pixel{0, 0}, along + across, along - across}});
      // The arrowhead at a turned by half a circle: its body points back towards a, and flipping
      // both vectors keeps the winding.
      shape.figures.push_back(
          {AnchoredAt(b), {Pixel{0, 0}, Pixel{0, 0} - along - across, Pixel{0, 0} - along + across}});
    }
  }
  // The midpoint is taken in world space, so under perspective it need not be halfway between the
  // ends on the screen.
  shape.label_placement = AnchoredAt(a + (b - a) * 0.5);
  shape.SetLabel(std::move(label), true);
  return shape;
}

std::optional<LabelRect> GetLabelScreenRect(const AnnotationShape& shape, const ScreenProjector& view) {
  Pixel origin;
  if (shape.label_placement.anchor) {
    const std::optional<Pixel> projected = view.ProjectPoint(*shape.label_placement.anchor);
    if (!projected) return std::nullopt;
    origin = *projected;
  } else {
    const cgmath::Size<int32_t> size = view.GetSize();
    // Fractions (0.5, 0.25) in an 800 by 600 view give the origin (400, 150).
    origin = {static_cast<float>(size.width) * shape.label_placement.normalized_position.x,
              static_cast<float>(size.height) * shape.label_placement.normalized_position.y};
  }
  return LabelRect{origin.x + shape.label_offset.x, origin.y + shape.label_offset.y, shape.label_size.x,
                   shape.label_size.y};
}

}  // namespace drawing
