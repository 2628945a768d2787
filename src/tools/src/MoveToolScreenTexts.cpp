// Screen texts in the move tool: labels fixed to the viewport move by screen pixels, clamped so that their boxes
// stay inside it, alone (screen-text mode) or beside geometry moved by a world vector.
#include <algorithm>

#include "drawing/AnnotationShape.h"
#include "model/Text.h"
#include "tools/MoveTool.h"
#include "viewport/ShapeDrawing.h"

namespace tools {
namespace {

// Finds the screen texts among the moved elements, turns a pixel delta into a new position for
// each, and either writes that position or draws it. The write and the preview both take their
// targets from preview_ and their result from MovedScreenPosition, so the same delta and view give
// the same place. Positions are fractions of the viewport, while deltas and box measures are in
// pixels.
constexpr drawing::OverlayColor kScreenTextPreviewColor{1.0f, 0.55f, 0.0f, 1.0f};

// The box starts at position * viewport + offset and runs for size pixels. With offset -20, size
// 100 and viewport 1000 the position is held between 0.02 and 0.92, so 0.95 becomes 0.92.
double ClampAxis(double position, float offset, float size, float viewport) {
  const double lo = -offset / viewport;
  // A box larger than the viewport would put hi below lo. Raising hi to lo pins the box's start to
  // the viewport's start: offset 0, size 1200 and viewport 1000 give -0.2, raised to 0.
  const double hi = std::max(1.0 - (offset + size) / viewport, lo);
  return position > hi ? hi : std::max(lo, position);
}

}  // namespace

std::vector<model::Text> CollectScreenTexts(std::span<const model::DrawingElement> elements) {
  std::vector<model::Text> texts;
  for (const model::DrawingElement& element : elements) {
    if (!element.IsValid() || element.GetType() != model::EntityType::kText) continue;
    const model::Text text(element.GetState(), element.GetId());
    if (text.IsScreenText()) texts.push_back(text);
  }
  return texts;
}

cgmath::Point2<double> MovedScreenPosition(const model::Text& text, cgmath::Point2<float> delta,
                                           const viewport::ToolView& view) {
  const cgmath::Point2<double> position = text.GetScreenPosition().value_or(cgmath::Point2<double>{});
  const cgmath::Size<int32_t> size = view.GetSize();
  // Without a positive size there is nothing to divide by, so the position comes back unmoved and
  // unclamped.
  if (size.width <= 0 || size.height <= 0) return position;
  const drawing::AnnotationShape box = drawing::BuildScreenTextShape(text.GetText(), {0, 0}, text.GetStyle());
  const auto width = static_cast<float>(size.width);
  const auto height = static_cast<float>(size.height);
  return {ClampAxis(position.x + static_cast<double>(delta.x / width), box.label_offset.x, box.label_size.x, width),
          ClampAxis(position.y + static_cast<double>(delta.y / height), box.label_offset.y, box.label_size.y, height)};
}

std::optional<cgmath::Point2<float>> MoveTool::ScreenTextDelta(
    const viewport::ToolView& view, const std::optional<cgmath::Point3<double>>& destination) const {
  if (screen_text_mode_)
    return cgmath::Point2<float>{last_pointer_.x - press_position_.x, last_pointer_.y - press_position_.y};
  // Outside screen-text mode the delta comes from the world move, so there is none without both of
  // its ends or while a single vertex moves.
  if (!reference_ || !destination || single_vertex_) return std::nullopt;
  const auto from = view.ProjectPoint(reference_->Position());
  const auto to = view.ProjectPoint(*destination);
  if (!from || !to) return std::nullopt;
  return cgmath::Point2<float>{to->x - from->x, to->y - from->y};
}

std::expected<void, model::ModelError> MoveTool::MoveScreenTexts(const model::ModelOperation& operation,
                                                                 const viewport::ToolView& view,
                                                                 cgmath::Point2<float> delta) const {
  for (const model::Text& text : CollectScreenTexts(preview_.Targets())) {
    // The first failure ends the loop with the earlier texts already changed within the caller's
    // operation.
    if (auto moved = text.SetScreenPosition(operation, MovedScreenPosition(text, delta, view)); !moved) return moved;
  }
  return {};
}

void MoveTool::DrawScreenTextPreview(viewport::ToolView& view, cgmath::Point2<float> delta) const {
  for (const model::Text& text : CollectScreenTexts(preview_.Targets())) {
    const cgmath::Point2<double> moved = MovedScreenPosition(text, delta, view);
    viewport::DrawAnnotationShape(
        view,
        drawing::BuildScreenTextShape(text.GetText(), {static_cast<float>(moved.x), static_cast<float>(moved.y)},
                                      text.GetStyle()),
        kScreenTextPreviewColor);
  }
}

}  // namespace tools
