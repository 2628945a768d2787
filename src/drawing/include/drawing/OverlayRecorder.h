// Collects what is drawn on top of the model for one view and one frame: set a style, then append commands.
#pragma once

#include <span>
#include <string>

#include "drawing/OverlayCommand.h"

namespace drawing {

// A plain value. Every command copies its points and the style it needs when recorded, so later style changes
// never reach earlier commands. Style and placement stay in force until changed or until Reset.
class OverlayRecorder {
 public:
  // Drops every command (keeping the list's capacity) and restores the default style and placement.
  void Reset();

  void SetColor(const OverlayColor& color) { style_.color = color; }
  // A negative width is stored as 0.
  void SetLineWidth(float width);
  void SetLineStyle(int32_t line_style) { style_.line_style = line_style; }
  void SetFillStyle(int32_t fill_style) { style_.fill_style = fill_style; }
  // Callers that set it clear it again after their shapes.
  void SetOnTop(bool on_top) { style_.on_top = on_top; }
  // Callers that set one restore the default when done, so later screen paths start at the top left corner.
  void SetScreenPlacement(const ScreenPlacement& placement) { placement_ = placement; }

  void AddWorldPath(int32_t kind, std::span<const cgmath::Point3<double>> points);
  void AddLineList(std::span<const cgmath::Point3<double>> points) { AddWorldPath(kPathSegments, points); }
  void AddLineStrip(std::span<const cgmath::Point3<double>> points) { AddWorldPath(kPathStrip, points); }
  void AddScreenPath(int32_t kind, std::span<const cgmath::Point2<float>> points);
  // A negative size is stored as 0.
  void AddPoints(std::span<const cgmath::Point3<double>> points, float size);
  void AddLabel(cgmath::Point2<float> position, std::string text);
  // An image without a bitmap records nothing.
  void AddDrawable(OverlayImage image);
  void AddSegments(std::span<const OverlayLine> lines);

  const OverlayStyle& GetStyle() const { return style_; }
  const ScreenPlacement& GetScreenPlacement() const { return placement_; }
  const OverlayCommands& GetCommands() const { return commands_; }

 private:
  OverlayStyle style_;
  ScreenPlacement placement_;
  OverlayCommands commands_;
};

}  // namespace drawing
