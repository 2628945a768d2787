// The select tool: click and rectangle selection of elements and plugin items, with the modifier keys' modes.
#include "tools/SelectTool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/Model.h"
#include "model/SectionPlaneOccurrence.h"
#include "tools/PickedElement.h"
#include "tools/Selection.h"
#include "tools/SurfaceCollection.h"
#include "viewport/PickHelper.h"
#include "viewport/View.h"

namespace tools {

namespace {

// Turns a press, an optional drag and a release into a new selection of model elements and plugin
// items. Moves only track the pointer for the rubber band; picking waits for the release, which
// uses either a rectangle or a single point. The picks, the modifier keys and the current
// selection then settle one mode, applied to the elements first and the plugin keys second. A
// plain click also returns a navigation request for what was hit.
constexpr std::array<KeyHint, 3> kSelectHints{{
    {{"SHIFT"}, "Toggle"},
    {{"CTRL"}, "Add"},
    {{"SHIFT", "CTRL"}, "Remove"},
}};
constexpr float kClickPickAperture = 6.0f;
constexpr drawing::OverlayColor kRubberBandColor{0.15f, 0.15f, 0.15f, 1.0f};

// What a gesture picked: elements of the editing context and plugin item keys.
bool HasKey(const std::vector<std::string>& keys, const std::string& key) {
  return std::ranges::find(keys, key) != keys.end();
}

// A click on a plugin item fills only `keys`, while a rectangle can fill both lists.
// plugin_item_hit is set by clicks alone and is passed on in the navigation request.
struct SelectPicks {
  std::vector<model::DrawingElement> elements;
  std::vector<std::string> keys;
  bool plugin_item_hit = false;
};

std::vector<model::DrawingElement> AsDrawingElements(const std::vector<model::Entity>& entities) {
  std::vector<model::DrawingElement> elements;
  elements.reserve(entities.size());
  for (const model::Entity& entity : entities) {
    if (std::optional<model::DrawingElement> element = entity.AsDrawingElement()) elements.push_back(*element);
  }
  return elements;
}

// A face stands for its smooth surface unless hidden geometry is shown, without what section cuts remove; any
// other element for its whole curve.
std::vector<model::DrawingElement> ClickedElements(const ToolContext& context, const model::DrawingElement& element) {
  const ToolDocument& document = *context.document;
  if (element.GetType() != model::EntityType::kFace || context.view.ShowsHiddenGeometry()) {
    return AsDrawingElements(CollectCurve(element));
  }
  std::vector<model::Entity> surface = CollectSurface(element);
  // Faces are filtered only while cuts are shown, so a click doesn't select parts the view has cut
  // away. The curve branch above applies no such filter.
  if (context.view.ShowsSectionCuts()) {
    surface = model::FilterSectionedElements(document.model.GetRootEntities(), document.path, std::move(surface));
  }
  return AsDrawingElements(surface);
}

std::expected<SelectPicks, ToolError> PickRectangle(ToolContext& context, viewport::PickHelper& picker,
                                                    cgmath::Point2<float> press, cgmath::Point2<float> release) {
  // The corners may come in any order. A drag from (120, 40) to (20, 90) becomes x 20, y 40, width
  // 100, height 50, and counts as crossing because it went left.
  const viewport::PickRect rect{.x = std::min(press.x, release.x),
                                .y = std::min(press.y, release.y),
                                .width = std::abs(press.x - release.x),
                                .height = std::abs(press.y - release.y)};
  // Dragging leftward crosses; straight up or down encloses.
  const bool crossing = press.x > release.x;
  auto elements = picker.PickRectangle(rect, crossing);
  if (!elements) return std::unexpected(ToolErrorFromViewportError(elements.error()));
  return SelectPicks{.elements = std::move(*elements), .keys = context.view.PluginItemsInRectangle(rect, crossing)};
}

std::expected<SelectPicks, ToolError> PickClick(ToolContext& context, viewport::PickHelper& picker,
                                                cgmath::Point2<float> release) {
  // A plugin item at the point wins outright, and the model is then not picked at all.
  if (std::optional<std::string> key = context.view.PluginItemAt(release)) {
    return SelectPicks{.keys = {std::move(*key)}, .plugin_item_hit = true};
  }
  const auto count = picker.Pick(release, kClickPickAperture);
  if (!count) return std::unexpected(ToolErrorFromViewportError(count.error()));
  SelectPicks picks;
  const std::optional<model::InstancePath> hit = picker.FirstResult();
  // A miss is a success with empty picks, not an error; in replace mode that clears the selection.
  if (!hit) return picks;
  if (const std::optional<model::DrawingElement> element = PickedElement(*hit, context.document->path)) {
    picks.elements = ClickedElements(context, *element);
  }
  return picks;
}

// Ctrl or Super adds, and Shift with either subtracts. Shift alone toggles a drag item by item but
// treats a click as one unit: with one of a surface's four faces selected, adding gives all four,
// where toggling would leave three.
SelectionMode ModeFor(Modifiers modifiers, bool drag, bool all_selected) {
  const bool shift = (modifiers & kShift) != 0;
  const bool adding = (modifiers & (kCtrl | kSuper)) != 0;
  if (adding) return shift ? SelectionMode::kSubtract : SelectionMode::kAdd;
  if (!shift) return SelectionMode::kReplace;
  if (drag) return SelectionMode::kToggle;
  return all_selected ? SelectionMode::kSubtract : SelectionMode::kAdd;
}

// all_of is true for an empty range, so a Shift click on nothing becomes a subtraction of nothing
// and leaves the selection alone.
bool AllSelected(const ToolContext& context, const SelectPicks& picks) {
  const std::vector<std::string>& selected_keys = context.view.GetPluginSelection();
  return std::ranges::all_of(picks.elements,
                             [&](const model::DrawingElement& e) { return context.document->selection.Contains(e); }) &&
         std::ranges::all_of(picks.keys, [&](const std::string& key) { return HasKey(selected_keys, key); });
}

// `selected` is a copy, edited in place and returned. From {a, b} with keys {b, c}, replace gives
// {b, c}, add {a, b, c}, subtract {a}, and the default, toggle, {a, c}.
std::vector<std::string> MergePluginSelection(std::vector<std::string> selected, const std::vector<std::string>& keys,
                                              SelectionMode mode) {
  switch (mode) {
    case SelectionMode::kReplace:
      return keys;
    case SelectionMode::kAdd:
      for (const std::string& key : keys) {
        if (!HasKey(selected, key)) selected.push_back(key);
      }
      return selected;
    case SelectionMode::kSubtract:
      std::erase_if(selected, [&](const std::string& key) { return HasKey(keys, key); });
      return selected;
    default:
      for (const std::string& key : keys) {
        if (std::erase(selected, key) == 0) selected.push_back(key);
      }
      return selected;
  }
}

}  // namespace

void SelectTool::Reset(ToolContext& context) {
  tracker_.Reset();
  dragging_ = false;
  context.view.ResetOverlay();
}

void SelectTool::Deactivate(ToolContext& context) {
  Reset(context);
}
void SelectTool::Suspend(ToolContext& context) {
  Reset(context);
}
void SelectTool::Cancel(ToolContext& context, CancelReason) {
  Reset(context);
}

ToolStatus SelectTool::Status() const {
  return {.message = "Click to select; drag right to enclose, left to cross.", .key_hints = kSelectHints};
}

std::string_view SelectTool::Instruction() const {
  return "Click to select. Drag right to enclose, left to cross. Shift toggles; Ctrl/Cmd adds; Shift+Ctrl/Cmd "
         "removes.";
}

ToolResult SelectTool::OnLeftButtonDown(ToolContext&, Modifiers modifiers, cgmath::Point2<float> position) {
  // Kept for the release, which has to know whether a modifier was down when the gesture began.
  pressed_plainly_ = modifiers == 0;
  tracker_.Press(position, MonotonicNanoseconds());
  dragging_ = false;
  last_pointer_ = position;
  return Consumed();
}

ToolResult SelectTool::OnPointerMove(ToolContext&, Modifiers, cgmath::Point2<float> position) {
  if (!tracker_.IsPressed()) return Unconsumed();
  last_pointer_ = position;
  // This flag feeds only the drawing of the band; the release makes its own choice between click
  // and drag.
  dragging_ = tracker_.IsDrag(position);
  return Consumed();
}

ToolResult SelectTool::OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  // Read before Release ends the gesture, because the rectangle pick needs this corner afterwards.
  const cgmath::Point2<float> press = tracker_.PressPosition();
  const std::optional<ClickRelease> release = tracker_.Release(position, MonotonicNanoseconds());
  if (!release) return Unconsumed();
  dragging_ = false;
  const bool drag = release->dragged || release->moved_beyond_slop;
  context.view.ResetOverlay();
  if (!context.document) return Consumed();

  const std::unique_ptr<viewport::PickHelper> picker = context.view.CreatePickHelper(context.document->path);
  auto picks = drag ? PickRectangle(context, *picker, press, position) : PickClick(context, *picker, position);
  if (!picks) return std::unexpected(picks.error());

  // The mode must be settled before anything is applied, because AllSelected compares the picks
  // with the selection as it stood. If applying the elements fails, the plugin selection stays as
  // it was.
  const SelectionMode mode = ModeFor(modifiers, drag, AllSelected(context, *picks));
  if (auto applied = context.document->selection.Apply(picks->elements, mode); !applied) {
    return std::unexpected(ToolErrorFromModelError(applied.error()));
  }
  context.view.SetPluginSelection(MergePluginSelection(context.view.GetPluginSelection(), picks->keys, mode));

  ToolEffect effect(true);
  // Navigation needs both ends of the click free of modifiers. If Shift is down at the press but
  // let go before the button, the click still replaces the selection but makes no request.
  if (!drag && modifiers == 0 && pressed_plainly_) {
    ContextNavigationRequest request{.position = position, .plugin_item_hit = picks->plugin_item_hit};
    if (!picks->elements.empty()) request.element = picks->elements.front();
    effect.request = std::move(request);
  }
  return effect;
}

void SelectTool::Draw(ToolContext& context) {
  if (!tracker_.IsPressed() || !dragging_) return;
  const cgmath::Point2<float> press = tracker_.PressPosition();
  const cgmath::Point2<float> low{std::min(press.x, last_pointer_.x), std::min(press.y, last_pointer_.y)};
  const cgmath::Point2<float> high{std::max(press.x, last_pointer_.x), std::max(press.y, last_pointer_.y)};
  context.view.SetOverlayColor(kRubberBandColor);
  context.view.SetOverlayLineWidth(1.0f);
  // This is the same leftward test as in PickRectangle, so the line style tells crossing from
  // enclosing before the release.
  context.view.SetOverlayLineStyle(press.x > last_pointer_.x ? 1 : 0);
  // The first corner is repeated because a strip doesn't close itself.
  const std::array<cgmath::Point2<float>, 5> band{{low, {high.x, low.y}, high, {low.x, high.y}, low}};
  context.view.DrawOverlayScreenPrimitives(drawing::kPathStrip, band);
}

}  // namespace tools
