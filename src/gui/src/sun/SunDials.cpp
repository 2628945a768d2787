// The Sun panel's "By hand" controls: a compass dial for the azimuth and a quarter arc for the elevation.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "gui/theme/Theme.h"
#include "sun/SunControls.h"

namespace gui::detail {
namespace {

// Lets the user set the sun's azimuth and elevation directly, without touching the site or the
// time. DrawSunDials sizes and places the two dials; each claims a square with an invisible
// button, turns the pointer's offset into an angle through DialAzimuth or ArcElevation, and writes
// it to the settings before drawing, so the mark follows in the same frame. A true result means
// that a dial was dragged in this frame. Captions lie below the claimed squares, so the spacing in
// DrawSunDials has to leave room for them.
constexpr double kLowestDraggedElevation = 2.0;

ImVec2 Along(ImVec2 origin, ImVec2 direction, float distance) {
  return {origin.x + direction.x * distance, origin.y + direction.y * distance};
}

void CentredText(ImDrawList& draw_list, ImVec2 centre, ImU32 colour, const std::string& text) {
  const ImVec2 size = ImGui::CalcTextSize(text.c_str());
  draw_list.AddText({centre.x - size.x / 2, centre.y - size.y / 2}, colour, text.c_str());
}

// The glyph comes last so that it covers the end of the line.
void DrawSunMark(ImDrawList& draw_list, ImVec2 from, ImVec2 at, bool highlighted, ImU32 sun) {
  draw_list.AddLine(from, at, theme::GetColorU32(theme::Role::kWarning, 0.5f), theme::Scaled(1.5f));
  DrawSunGlyph(draw_list, at, highlighted, sun);
}

bool DrawDial(model::SunSettings& sun, bool editable, float side, ImU32 sun_colour, ImU32 label) {
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  const float font = ImGui::GetFontSize();
  const ImVec2 c(top_left.x + side / 2, top_left.y + side / 2);
  // Leaves a rim of one font height and a little more for the compass letters inside the square.
  const float radius = side / 2 - font - theme::Scaled(4.0f);
  ImGui::InvisibleButton("azimuth dial", {side, side});
  const bool held = editable && ImGui::IsItemActive();
  const bool hovered = editable && ImGui::IsItemHovered();
  bool changed = false;
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  // Right at the centre a tiny movement would swing the azimuth around, so nothing changes within
  // 2 scaled pixels of it.
  if (held && std::hypot(pointer.x - c.x, pointer.y - c.y) > theme::Scaled(2.0f)) {
    sun.azimuth = DialAzimuth(pointer.x - c.x, pointer.y - c.y);
    changed = true;
  }
  if (hovered && !held) ImGui::SetTooltip("Drag to turn the sun around the compass.");

  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  auto d = [](double degrees) {
    return ImVec2(static_cast<float>(std::sin(degrees * kSunRadiansPerDegree)),
                  static_cast<float>(-std::cos(degrees * kSunRadiansPerDegree)));
  };
  draw_list.AddCircleFilled(c, radius, theme::GetColorU32(theme::Role::kControl), 64);
  for (int tick = 0; tick < 12; ++tick) {
    const ImVec2 direction = d(30.0 * tick);
    // Every third tick falls on a compass point and runs from the centre, forming a cross. The
    // others are short marks at the rim.
    const float from = tick % 3 == 0 ? 0.0f : 0.82f * radius;
    draw_list.AddLine(Along(c, direction, from), Along(c, direction, radius),
                      theme::GetColorU32(theme::Role::kTextMuted, 0.28f), theme::Scaled(1.0f));
  }
  draw_list.AddCircle(c, radius, theme::GetColorU32(theme::Role::kBorderQuiet), 64, theme::Scaled(1.5f));
  const char* letters[] = {"N", "E", "S", "W"};
  for (int i = 0; i < 4; ++i)
    CentredText(draw_list, Along(c, d(90.0 * i), font / 2 + radius + theme::Scaled(3.0f)), label, letters[i]);
  DrawSunMark(draw_list, c, Along(c, d(sun.azimuth), radius), held || hovered, sun_colour);
  CentredText(draw_list, {c.x, top_left.y + side + 0.6f * font}, label,
              fmt::format("Azimuth {:.0f}\xC2\xB0", sun.azimuth));
  return changed;
}

bool DrawArc(model::SunSettings& sun, bool editable, float side, ImU32 sun_colour, ImU32 label) {
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  const float font = ImGui::GetFontSize();
  const float radius = side - 2 * font;
  // The observer sits one font height in from the left and bottom, which leaves room for the
  // degree labels. With a side of 160 and a font of 16, the radius is 128 and the observer is at
  // (16, 144).
  const ImVec2 o(top_left.x + font, top_left.y + side - font);
  ImGui::InvisibleButton("elevation arc", {side, side});
  const bool held = editable && ImGui::IsItemActive();
  const bool hovered = editable && ImGui::IsItemHovered();
  bool changed = false;
  if (held) {
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    sun.elevation = ArcElevation(pointer.x - o.x, pointer.y - o.y);
    changed = true;
  }
  if (hovered && !held) ImGui::SetTooltip("Drag to raise or lower the sun.");

  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  auto e = [](double degrees) {
    return ImVec2(static_cast<float>(std::cos(degrees * kSunRadiansPerDegree)),
                  static_cast<float>(-std::sin(degrees * kSunRadiansPerDegree)));
  };
  // Starting the path at the observer makes the fill a quarter disc. The arc runs from straight
  // up, -90° in screen angles, to the right.
  draw_list.PathLineTo(o);
  draw_list.PathArcTo(o, radius, -1.5707963f, 0.0f, 32);
  draw_list.PathFillConvex(theme::GetColorU32(theme::Role::kControl));
  for (const double tick : {15.0, 30.0, 45.0, 60.0, 75.0}) {
    const float from = tick == 45.0 ? 0.0f : 0.82f * radius;
    draw_list.AddLine(Along(o, e(tick), from), Along(o, e(tick), radius),
                      theme::GetColorU32(theme::Role::kTextMuted, 0.28f), theme::Scaled(1.0f));
  }
  // Filling cleared the path, so the arc is laid again, now without the observer, to outline only
  // the curve.
  draw_list.PathArcTo(o, radius, -1.5707963f, 0.0f, 32);
  draw_list.PathStroke(theme::GetColorU32(theme::Role::kBorderQuiet), 0, theme::Scaled(1.5f));
  const float overhang = theme::Scaled(4.0f);
  draw_list.AddLine({o.x - overhang, o.y}, {o.x + radius + overhang, o.y}, label, theme::Scaled(1.5f));
  CentredText(draw_list, {o.x, o.y - radius - 0.6f * font}, label, "90\xC2\xB0");
  CentredText(draw_list, {o.x + radius, o.y + 0.7f * font}, label, "0\xC2\xB0");
  DrawSunMark(draw_list, o, Along(o, e(sun.elevation), radius), held || hovered, sun_colour);
  CentredText(draw_list, {top_left.x + side / 2, top_left.y + side + 0.6f * font}, label,
              fmt::format("Elevation {:.0f}\xC2\xB0", sun.elevation));
  return changed;
}

}  // namespace

double DialAzimuth(float dx, float dy) {
  // Swapping the usual arguments measures clockwise from up: an offset of (10, 0) gives 90°, and
  // (-10, 0) gives -90°, which becomes 270°.
  double azimuth = std::atan2(static_cast<double>(dx), -static_cast<double>(dy)) * kSunDegreesPerRadian;
  if (azimuth < 0) azimuth += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, so that is turned into 0 and the
  // result stays below 360.
  return azimuth >= 360.0 ? 0.0 : azimuth;
}

// An offset of (10, -10) gives 45°, and left of the observer the angle stops at 90°. At or below
// the observer's height, the right side counts as 0° and the left as 90°, so a drag there stays at
// the nearer end. The last clamp lifts 0° to 2°.
double ArcElevation(float dx, float dy) {
  const double angle =
      dy >= 0
          ? (dx >= 0 ? 0.0 : 90.0)
          : std::clamp(std::atan2(-static_cast<double>(dy), static_cast<double>(dx)) * kSunDegreesPerRadian, 0.0, 90.0);
  return std::clamp(angle, kLowestDraggedElevation, 90.0);
}

bool DrawSunDials(model::SunSettings& sun, bool editable) {
  const float available = ImGui::GetContentRegionAvail().x;
  const float gap = theme::Scaled(16.0f);
  // At scale 1, a width of 400 gives dials of 192 side by side. A width of 200 would give 92,
  // which is raised to 120, and as two of those no longer fit, they are stacked.
  const float side = std::clamp((available - gap) / 2, theme::Scaled(120.0f), theme::Scaled(200.0f));
  const float alpha = editable ? 1.0f : 0.5f;
  const ImU32 sun_colour = theme::GetColorU32(theme::Role::kWarning, alpha);
  const ImU32 label = theme::GetColorU32(theme::Role::kTextMuted, alpha);
  bool changed = DrawDial(sun, editable, side, sun_colour, label);
  if (available >= 2 * side + gap) {
    ImGui::SameLine(0.0f, gap);
  } else {
    // Makes room for the azimuth caption before the arc below it.
    ImGui::Dummy({0.0f, ImGui::GetFontSize()});
  }
  // The arc is drawn whether or not the dial changed; a short-circuiting "or" would make it vanish
  // during a drag.
  changed |= DrawArc(sun, editable, side, sun_colour, label);
  ImGui::Dummy({0.0f, 1.4f * ImGui::GetFontSize()});
  return changed;
}

}  // namespace gui::detail
