// Which canvas shape lies under a point.
#pragma once

#include <imgui.h>

#include <functional>
#include <span>
#include <string>

#include "gui/Canvas.h"

namespace gui::detail {

float DistanceToSegment(ImVec2 point, ImVec2 a, ImVec2 b);

// The size a text shape covers; the canvas measures with the current font.
using TextMeasure = std::function<ImVec2(std::string_view)>;

// The id of the topmost shape with an id under the point (canvas coordinates), or empty.
std::string HitTest(std::span<const CanvasShape> shapes, ImVec2 point, const TextMeasure& measure);

}  // namespace gui::detail
