// The canvas widget: draws the caller's shapes each frame and reports the one mouse event it saw.
#include "gui/Canvas.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "detail/CanvasHitTest.h"
#include "gui/theme/Theme.h"

namespace gui {
namespace {

// The press in progress; only one canvas at a time tracks one. Canvas 0 means none.
struct PressRecord {
  ImGuiID canvas = 0;
  int32_t button = 0;
  std::string item;
  // Stays at the point of the press, so the drag threshold is measured from there; lastDrag moves
  // on with each reported drag. Both are screen positions, not canvas positions.
  ImVec2 pressed;
  ImVec2 lastDrag;
  bool dragging = false;
  bool doubleClick = false;
  // Set when a drag is reported in a frame where the button is already up. A call returns one
  // event, so the release waits for the next frame.
  bool releasePending = false;
  // The last frame in which the canvas looked after this press. Canvas() drops the record if a
  // frame was skipped.
  int frame = 0;
};

// One record for all canvases: a press on a second canvas overwrites what the first was tracking.
PressRecord& Press() {
  static PressRecord record;
  return record;
}

ImU32 ToU32(const CanvasColor& color) {
  return ImGui::GetColorU32(ImVec4(color[0], color[1], color[2], color[3]));
}

// Shape points are relative to the canvas and are shifted by its screen origin here. The caller
// must skip shapes without points, because circles and texts read points[0] unchecked.
void DrawShape(ImDrawList& draw, const CanvasShape& shape, ImVec2 origin) {
  std::vector<ImVec2> points(shape.points.size());
  std::ranges::transform(shape.points, points.begin(),
                         [&](ImVec2 p) { return ImVec2(p.x + origin.x, p.y + origin.y); });
  const int count = static_cast<int>(points.size());
  switch (shape.kind) {
    case CanvasShapeKind::kPolyline:
      if (count >= 2 && shape.stroke) draw.AddPolyline(points.data(), count, ToU32(*shape.stroke), 0, shape.width);
      break;
    case CanvasShapeKind::kPolygon:
      if (count >= 3 && shape.fill) draw.AddConvexPolyFilled(points.data(), count, ToU32(*shape.fill));
      if (count >= 2 && shape.stroke) {
        draw.AddPolyline(points.data(), count, ToU32(*shape.stroke), ImDrawFlags_Closed, shape.width);
      }
      break;
    case CanvasShapeKind::kCircle:
      if (shape.fill) draw.AddCircleFilled(points[0], shape.radius, ToU32(*shape.fill));
      if (shape.stroke) draw.AddCircle(points[0], shape.radius, ToU32(*shape.stroke), 0, shape.width);
      break;
    case CanvasShapeKind::kText: {
      const ImU32 color = shape.stroke ? ToU32(*shape.stroke) : ImGui::GetColorU32(ImGuiCol_Text, 1.0f);
      draw.AddText(points[0], color, shape.text.data(), shape.text.data() + shape.text.size());
      break;
    }
  }
}

}  // namespace

CanvasEvent Canvas(std::string_view label, float height, std::span<const CanvasShape> shapes) {
  ImGui::PushID(label.data(), label.data() + label.size());
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // InvisibleButton does not accept a zero size, so a collapsed column or a height of 0 still
  // gives one pixel.
  const ImVec2 size{std::max(1.0f, ImGui::GetContentRegionAvail().x), std::max(1.0f, height)};
  // Taken inside the label's ID scope, so it equals the button's own ID and differs between
  // canvases with different labels.
  const ImGuiID id = ImGui::GetID("##canvas");
  ImGui::InvisibleButton(
      "##canvas", size,
      ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight | ImGuiButtonFlags_MouseButtonMiddle);
  const bool hovered = ImGui::IsItemHovered();
  ImGui::PopID();

  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 corner{origin.x + size.x, origin.y + size.y};
  draw.AddRectFilled(origin, corner, theme::GetColorU32(theme::Role::kControl), 4.0f);
  draw.PushClipRect(origin, corner, true);
  for (const CanvasShape& shape : shapes) {
    if (!shape.points.empty()) DrawShape(draw, shape, origin);
  }
  draw.PopClipRect();
  draw.AddRect(origin, corner, theme::GetColorU32(theme::Role::kBorderQuiet), 4.0f, 0, 1.0f);

  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 pointer = io.MousePos;
  const int frame = ImGui::GetFrameCount();
  // The pointer position is filled in even when nothing happens; kind stays kNone until a branch
  // below sets it.
  CanvasEvent event{.x = pointer.x - origin.x, .y = pointer.y - origin.y};
  PressRecord& press = Press();
  if (press.canvas == id) {
    // A canvas that was not drawn for a frame may have missed the button going up. With record
    // frame 10 and current frame 12, 10 < 11 holds and the press is forgotten without an event.
    if (press.frame < frame - 1) {
      press = PressRecord{};
    } else if (press.releasePending) {
      // The release owed from the last frame is reported where the drag ended, not where the
      // pointer is now.
      event = {.kind = CanvasEventKind::kRelease,
               .x = press.lastDrag.x - origin.x,
               .y = press.lastDrag.y - origin.y,
               .item = press.item,
               .button = press.button};
      press = PressRecord{};
    }
  }
  for (int32_t button = 0; button < 3; ++button) {
    if (!hovered || !ImGui::IsMouseClicked(button)) continue;
    const ImVec2 local{pointer.x - origin.x, pointer.y - origin.y};
    const std::string item = detail::HitTest(shapes, local, [](std::string_view text) {
      return ImGui::CalcTextSize(text.data(), text.data() + text.size());
    });
    const bool double_click = io.MouseDoubleClicked[button];
    // Recorded before any event is returned, so a press that arrives together with an owed release
    // is still tracked from the next frame on.
    press = {.canvas = id,
             .button = button,
             .item = item,
             .pressed = pointer,
             .lastDrag = pointer,
             .doubleClick = double_click,
             .frame = frame};
    // A double click is reported on the press, not on the release. The doubleClick flag then keeps
    // the release from also counting as a click.
    if (event.kind == CanvasEventKind::kNone && double_click) {
      event.kind = CanvasEventKind::kDoubleClick;
      event.item = item;
      event.button = button;
    }
    if (event.kind != CanvasEventKind::kNone) return event;
  }
  // Item and button come from the press, so a drag keeps its item after the pointer has left the
  // shape or the canvas.
  if (event.kind == CanvasEventKind::kNone && press.canvas == id) {
    press.frame = frame;
    event.item = press.item;
    event.button = press.button;
    const float distance = std::hypot(pointer.x - press.pressed.x, pointer.y - press.pressed.y);
    const bool moved = pointer.x != press.lastDrag.x || pointer.y != press.lastDrag.y;
    const bool down = ImGui::IsMouseDown(press.button);
    // The threshold only guards the start of a drag. With a threshold of 6, a move from x = 100 to
    // 103 reports nothing and leaves lastDrag at 100; the next move to 107 reports dx = 7, so no
    // distance is lost.
    if (moved && (distance >= io.MouseDragThreshold || press.dragging)) {
      press.dragging = true;
      event.kind = CanvasEventKind::kDrag;
      event.dx = pointer.x - press.lastDrag.x;
      event.dy = pointer.y - press.lastDrag.y;
      press.lastDrag = pointer;
      press.releasePending = !down;
    } else if (!down) {
      // The button is up and there is no drag left to report: a drag ends in a release, a plain
      // press in a click, and an undragged double click in nothing more.
      if (press.dragging) {
        event.kind = CanvasEventKind::kRelease;
      } else if (!press.doubleClick) {
        event.kind = CanvasEventKind::kClick;
      }
      press = PressRecord{};
    }
  }
  return event;
}

}  // namespace gui
