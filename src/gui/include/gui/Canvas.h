// A surface on which the caller draws lines, polygons, circles and texts each frame, and which reports at most one
// mouse event per frame: a click, a double-click, a drag step or the end of a drag, with the shape the press hit.
#pragma once

#include <imgui.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

enum class CanvasShapeKind : int32_t { kPolyline = 0, kPolygon = 1, kCircle = 2, kText = 3 };

using CanvasColor = std::array<float, 4>;  // red, green, blue, alpha in 0..1

struct CanvasShape {
  CanvasShapeKind kind = CanvasShapeKind::kPolyline;
  std::string id;              // only shapes with an id can be hit
  std::vector<ImVec2> points;  // pixels from the canvas's top-left corner, y down
  float radius = 0;
  std::string text;
  std::optional<CanvasColor> stroke;  // line, outline or text colour
  std::optional<CanvasColor> fill;
  float width = 1;
};

enum class CanvasEventKind : int32_t { kNone = 0, kClick = 1, kDoubleClick = 2, kDrag = 3, kRelease = 4 };

struct CanvasEvent {
  CanvasEventKind kind = CanvasEventKind::kNone;
  float x = 0;  // the pointer from the canvas's top-left corner
  float y = 0;
  float dx = 0;  // a drag's movement since the previous drag event or the press
  float dy = 0;
  std::string item;    // the shape the press started on; empty for none
  int32_t button = 0;  // 0 left, 1 right, 2 middle
};

// Takes the available width and max(1, height) pixels; shapes draw in order and are hit from the last.
CanvasEvent Canvas(std::string_view label, float height, std::span<const CanvasShape> shapes);

}  // namespace gui
