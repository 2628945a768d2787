// The overlay recorder: style clamps and command appends.
#include "drawing/OverlayRecorder.h"

#include <algorithm>
#include <utility>

namespace drawing {

// Collects overlay commands in call order, copying the points and the style in force into each, so
// a later style change leaves earlier commands as they were. Callers therefore set style and
// placement before adding. Reset drops the commands and returns both to their defaults.
void OverlayRecorder::Reset() {
  commands_.clear();
  style_ = OverlayStyle{};
  placement_ = ScreenPlacement{};
}

void OverlayRecorder::SetLineWidth(float width) {
  style_.line_width = std::max(width, 0.0f);
}

void OverlayRecorder::AddWorldPath(int32_t kind, std::span<const cgmath::Point3<double>> points) {
  commands_.emplace_back(OverlayWorldPath{kind, {points.begin(), points.end()}, style_});
}

// Takes the current placement along with the style, so the placement must be set before this call.
void OverlayRecorder::AddScreenPath(int32_t kind, std::span<const cgmath::Point2<float>> points) {
  commands_.emplace_back(OverlayScreenPath{kind,
                                           {points.begin(), points.end()},
                                           style_.color,
                                           style_.line_width,
                                           style_.line_style,
                                           style_.fill_style,
                                           placement_});
}

// Carries its own size, with negative values raised to 0, and takes just the colour from the
// style.
void OverlayRecorder::AddPoints(std::span<const cgmath::Point3<double>> points, float size) {
  commands_.emplace_back(OverlayPoints{{points.begin(), points.end()}, std::max(size, 0.0f), style_.color});
}

// Uses the position given here; the current placement does not apply.
void OverlayRecorder::AddLabel(cgmath::Point2<float> position, std::string text) {
  commands_.emplace_back(OverlayLabel{position, std::move(text), style_.color});
}

void OverlayRecorder::AddDrawable(OverlayImage image) {
  // An entry without an image is dropped here, so no such command reaches the list.
  if (image.image == nullptr) return;
  commands_.emplace_back(std::move(image));
}

void OverlayRecorder::AddSegments(std::span<const OverlayLine> lines) {
  commands_.emplace_back(
      OverlayInfiniteLines{{lines.begin(), lines.end()}, style_.color, style_.line_width, style_.line_style});
}

}  // namespace drawing
