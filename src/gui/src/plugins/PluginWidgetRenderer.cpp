// Drawing a plugin's widget tree with the shared widgets and recording what the user changed.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "detail/PluginWidgetValues.h"
#include "gui/Canvas.h"
#include "gui/ChoiceControls.h"
#include "gui/DataTable.h"
#include "gui/FormLayout.h"
#include "gui/PluginImageCache.h"
#include "gui/PluginWidgets.h"
#include "gui/ValueFields.h"
#include "gui/Widgets.h"

namespace gui {
namespace {

using plugincontract::PluginColor;
using plugincontract::PluginWidget;
using plugincontract::WidgetKind;

// A table of equal columns holds at most this many (the widget library's limit); later columns are not drawn.
constexpr size_t kMaxColumns = 64;

// Relies on the declaration order of WidgetKind: whatever lies from kReadOnly to kSwatches counts
// as a field, and DrawPluginWidgetList gathers neighbours of these kinds into one property table.
// A kind added between the two becomes a field as well.
bool IsFieldKind(WidgetKind kind) {
  return kind >= WidgetKind::kReadOnly && kind <= WidgetKind::kSwatches;
}

// Kinds whose control takes part in a gesture.
bool HasGesture(WidgetKind kind) {
  // Two ranges of the enumeration again, so its order matters here too. Containers are left out
  // because the last item after one of them belongs to a child, and the container itself records
  // no change.
  return (kind >= WidgetKind::kTextField && kind <= WidgetKind::kButton) ||
         (kind >= WidgetKind::kTree && kind <= WidgetKind::kCanvas);
}

// Every widget and run of fields is drawn inside an id scope made of its key and the key's uses in its list so far
// this frame. A plugin's key may be empty or end in "###", giving an empty id, which at a window's root is the window's
// own and refused; and a key used twice would give two tables one id with different columns, which is refused too.
void PushWidgetScope(std::string_view key) {
  static const ImGuiContext* context = nullptr;
  static int32_t frame = -1;
  static std::unordered_map<ImGuiID, int> uses;
  // Counting starts afresh with each frame or context, so the nth use of a key gets the same id
  // every frame and its control keeps its state.
  if (context != ImGui::GetCurrentContext() || frame != ImGui::GetFrameCount()) {
    context = ImGui::GetCurrentContext();
    frame = ImGui::GetFrameCount();
    uses.clear();
  }
  // The hash is seeded with the id stack, so equal keys under different parents are counted apart.
  const ImGuiID id = ImGui::GetID(key.data(), key.data() + key.size());
  // With the key "a" twice in one list, the first use is numbered 0 and the second 1. Swapping two
  // such widgets therefore swaps their control state.
  const int use = uses[id]++;
  // The use number is hashed in even when it is 0, which is what parts an empty key's scope from
  // the enclosing one. The id already includes the parent, so it is pushed as it stands. The
  // caller must match this with ImGui::PopID.
  ImGui::PushOverrideID(ImHashData(&use, sizeof(use), id));
}

// The control shows the text before "##"; the key after "###" identifies it, so equal labels stay apart and a
// relabelled control keeps its state.
std::string ControlLabel(const PluginWidget& widget) {
  return widget.label + "###" + widget.key;
}

std::array<float, 4> ToArray(const PluginColor& color) {
  return {color.r, color.g, color.b, color.a};
}

PluginColor ToPluginColor(const std::array<float, 4>& color) {
  return {.r = color[0], .g = color[1], .b = color[2], .a = color[3]};
}

// The views borrow the characters of texts, so the result must not outlive it.
std::vector<std::string_view> Views(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}

// The numbers of the current and previous gesture, for the whole process: one drag keeps its number while another
// control is pressed in between only when it was the last one before.
struct GestureRecord {
  // An item of 0 marks an empty record. It matches no control because GestureOfLastItem returns
  // early for that id.
  ImGuiID item = 0;
  uint64_t serial = 0;
  int32_t frame = -1;
};
struct Gestures {
  // Raised before use, so the first gesture is 1 and 0 stays free to mean no gesture.
  uint64_t counter = 0;
  GestureRecord current;
  GestureRecord previous;
};

Gestures& GestureState() {
  static Gestures gestures;
  return gestures;
}

// Must be called straight after the control is drawn, as it asks about the last item. Pressing a
// slider might give 1, which is returned on every frame it is held and on the frame of release;
// pressing it again gives 2.
uint64_t GestureOfLastItem() {
  const ImGuiID item = ImGui::GetItemID();
  if (item == 0) return 0;
  Gestures& gestures = GestureState();
  const int32_t frame = ImGui::GetFrameCount();
  // The frame is compared so that a later press of the same control starts a new gesture, while a
  // second call for it in the same frame does not.
  if (ImGui::IsItemActivated() && (gestures.current.item != item || gestures.current.frame != frame)) {
    // Kept because one control can be activated in the frame another is released. If A holds 5 and
    // B, drawn earlier, takes 6, A still finds 5 here when its turn comes.
    gestures.previous = gestures.current;
    gestures.current = {.item = item, .serial = ++gestures.counter, .frame = frame};
  }
  // The frame of release still belongs to the gesture, so a value reported only then carries the
  // same number as the changes before it.
  if (!ImGui::IsItemActive() && !ImGui::IsItemDeactivated()) return 0;
  if (item == gestures.current.item) return gestures.current.serial;
  if (item == gestures.previous.item) return gestures.previous.serial;
  return 0;
}

// Appends one widget's change and remembers where, so that its gesture can be set once the control is drawn.
class WidgetChangeSink {
 public:
  // Holds references only, so both arguments must outlive the sink. DrawPluginWidget keeps it as a
  // local for the length of one widget.
  WidgetChangeSink(PluginWidgetChanges& changes, const PluginWidget& widget) : changes_(changes), widget_(widget) {}
  void Add(extensions::WidgetValue value) {
    // The group stays 0, meaning no gesture, until SetGesture fills it in.
    changes_.push_back({.key = widget_.key, .value = std::move(value), .edit_group = 0});
    // An index stays valid when a later push_back moves the vector's storage; a pointer to the
    // element would not.
    index_ = changes_.size() - 1;
  }
  // Does nothing when no change was added, so it can be called on every frame. After several calls
  // to Add, only the last change is given the gesture.
  void SetGesture(uint64_t gesture) {
    if (index_) changes_[*index_].edit_group = gesture;
  }

 private:
  PluginWidgetChanges& changes_;
  const PluginWidget& widget_;
  std::optional<size_t> index_;
};

void DrawImage(const PluginWidget& widget) {
  PluginImageCache* cache = CurrentPluginImageCache();
  // Without a current cache, or without a texture for this image, a muted line of text takes the
  // picture's place.
  const std::optional<TextureId> texture = cache != nullptr ? cache->Find(widget.image) : std::nullopt;
  if (!texture) {
    ToneText("(image unavailable)", Tone::kMuted);
    return;
  }
  const ImVec2 pixels{static_cast<float>(widget.image->width), static_cast<float>(widget.image->height)};
  // The texture number is widened to pointer size before it becomes an ImTextureID. The corners
  // {0, 0} and {1, 1} show the whole texture, unflipped.
  ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(*texture)),
               detail::PluginImageSize(pixels, widget.width, widget.height), {0, 0}, {1, 1});
}

void DrawTable(const PluginWidget& widget, WidgetChangeSink& sink) {
  std::vector<TableColumn> columns;
  columns.reserve(widget.columns.size());
  for (const plugincontract::PluginTableColumn& column : widget.columns) {
    columns.push_back({.title = column.title, .numeric = column.numeric});
  }
  // The shared table takes rows of its own type. They are copied into buffers kept from frame to frame, whose
  // strings keep their room, so that a steady frame of a long table copies characters without allocating.
  static std::vector<TableRow> rows;
  // One buffer serves every plugin table. That works because the id and cells of each row are
  // overwritten here before DataTable reads them.
  rows.resize(widget.rows.size());
  for (size_t index = 0; index < widget.rows.size(); ++index) {
    rows[index].id = widget.rows[index].id;
    rows[index].cells = widget.rows[index].cells;
  }
  // DataTable edits this copy. The widget stays as the plugin sent it, and the new selection
  // leaves only through the sink.
  std::vector<std::string> selection = widget.selection;
  std::optional<std::string> activated;
  // The upper bound is at least 1, since std::clamp needs its low bound not to exceed its high
  // one. An index of 10 with 3 rows gives 3; with no rows it gives 1.
  const int32_t shown = std::clamp(
      widget.index, 1, static_cast<int32_t>(std::max<size_t>(1, std::min<size_t>(widget.rows.size(), INT32_MAX))));
  if (!DataTable(
          widget.key, columns, rows, selection,
          {.multiSelect = widget.flag, .visibleRows = shown, .activated = widget.activates ? &activated : nullptr}))
    return;
  // An activation travels together with the selection as one TableSelection value, while a plain
  // change of selection is sent as the bare list of ids.
  if (activated) {
    sink.Add(extensions::TableSelection{.selection = std::move(selection), .activated = std::move(*activated)});
  } else {
    sink.Add(std::move(selection));
  }
}

void DrawCanvas(const PluginWidget& widget, WidgetChangeSink& sink) {
  std::vector<CanvasShape> shapes;
  shapes.reserve(widget.shapes.size());
  for (const plugincontract::PluginWidgetItem& item : widget.shapes) {
    CanvasShape shape{.kind = CanvasShapeKind::kPolyline,
                      .id = item.id,
                      .radius = detail::CanvasMeasure(item.radius),
                      .text = item.text,
                      .width = detail::CanvasMeasure(item.width)};
    // Kinds the canvas does not know draw as lines.
    if (item.kind >= plugincontract::CanvasShapeKind::kPolygon && item.kind <= plugincontract::CanvasShapeKind::kText) {
      // The cast needs both CanvasShapeKind enumerations to number the kinds from kPolygon to
      // kText alike; a change to one must be made in the other.
      shape.kind = static_cast<CanvasShapeKind>(item.kind);
    }
    shape.points.reserve(item.points.size());
    for (const cgmath::Point2<float>& point : item.points) {
      shape.points.emplace_back(detail::CanvasCoordinate(point.x), detail::CanvasCoordinate(point.y));
    }
    if (item.stroke) shape.stroke = ToArray(*item.stroke);
    if (item.fill) shape.fill = ToArray(*item.fill);
    shapes.push_back(std::move(shape));
  }
  // NaN is tested first because std::clamp would pass it through. A height of 0.5 becomes 1, and
  // 1e9 becomes 16384.
  const float height = std::isnan(widget.number) ? 1.0f : static_cast<float>(std::clamp(widget.number, 1.0, 16384.0));
  CanvasEvent event = Canvas(widget.key, height, shapes);
  if (event.kind == CanvasEventKind::kNone) return;
  // The canvas numbers its kinds one above the plugin's event types, which have no counterpart to
  // kNone, so kind 1 is sent as type 0. Subtracting is sound only because kNone has already
  // returned.
  sink.Add(
      extensions::CanvasEvent{.type = static_cast<extensions::CanvasEventType>(static_cast<int32_t>(event.kind) - 1),
                              .x = event.x,
                              .y = event.y,
                              .dx = event.dx,
                              .dy = event.dy,
                              .item = std::move(event.item),
                              .button = event.button});
}

// Each child serves only as a holder: its own children are drawn, and its label, tip, error and
// disabled flag are not read.
void DrawColumns(const PluginWidget& widget, const units::UnitSettings& units, PluginWidgetChanges& changes) {
  const size_t count = std::min(widget.children.size(), kMaxColumns);
  if (!BeginColumns(widget.key.c_str(), static_cast<int>(count))) return;
  for (size_t index = 0; index < count; ++index) {
    if (index > 0) NextColumn();
    DrawPluginWidgetList(widget.children[index].children, units, changes);
  }
  // Closes what BeginColumns opened, and is reached only when that returned true.
  EndPropertyTable();
}

void DrawTabs(const PluginWidget& widget, const units::UnitSettings& units, PluginWidgetChanges& changes) {
  if (!BeginTabs(widget.key.c_str())) return;
  for (const PluginWidget& tab : widget.children) {
    // A tab that is not showing is skipped whole, without EndTab, so its widgets are neither drawn
    // nor able to report changes.
    if (!BeginTab(ControlLabel(tab).c_str())) continue;
    DrawPluginWidgetList(tab.children, units, changes);
    EndTab();
  }
  EndTabs();
}

void DrawRow(const PluginWidget& widget, const units::UnitSettings& units, PluginWidgetChanges& changes) {
  bool first = true;
  for (const PluginWidget& child : widget.children) {
    // Has to come before the child is drawn, as it moves the cursor back beside the previous item.
    // The first child has none to join.
    if (!first) ImGui::SameLine();
    first = false;
    // The error line goes under its own control, not under the whole row.
    const bool grouped = !child.error.empty();
    // The group turns control and error line into one item. Without it, the next SameLine would
    // continue from the error text instead of standing beside the control.
    if (grouped) ImGui::BeginGroup();
    DrawPluginWidget(child, units, changes);
    if (grouped) ImGui::EndGroup();
  }
}

// The kinds that draw a control or text of their own.
void DrawKind(const PluginWidget& widget, const units::UnitSettings& units, PluginWidgetChanges& changes,
              WidgetChangeSink& sink) {
  const std::string label = ControlLabel(widget);
  switch (widget.kind) {
    case WidgetKind::kText:
      // A tone outside the range from kMuted to kError is drawn as normal text. Within it the cast
      // needs both enumerations to share their numbering.
      ToneText(widget.text,
               widget.tone >= plugincontract::TextTone::kMuted && widget.tone <= plugincontract::TextTone::kError
                   ? static_cast<Tone>(widget.tone)
                   : Tone::kNormal);
      break;
    case WidgetKind::kHeading:
      BoldText(widget.text);
      break;
    case WidgetKind::kSeparator:
      SectionSeparator(widget.label);
      break;
    case WidgetKind::kSpacing:
      SectionSpacing();
      break;
    case WidgetKind::kReadOnly:
      ReadOnlyField(label, widget.text);
      break;
    case WidgetKind::kTextField: {
      // This and the other value controls edit a local copy. The widget keeps the plugin's value,
      // and the edit is recorded only when the control reports a change.
      std::string text = widget.text;
      if (TextField(label, text, {.hint = widget.hint})) sink.Add(std::move(text));
      break;
    }
    case WidgetKind::kTextBox: {
      std::string text = widget.text;
      // The index is brought into 1 to 1000, so 0 or a negative number gives 1.
      if (TextBox(label, text, std::clamp(widget.index, 1, 1000))) sink.Add(std::move(text));
      break;
    }
    case WidgetKind::kNumber: {
      double value = widget.number;
      if (NumberField(
              label, value,
              {.minimum = widget.min, .maximum = widget.max, .decimals = detail::PluginDecimals(widget.decimals)}))
        sink.Add(value);
      break;
    }
    case WidgetKind::kInteger: {
      // Integers travel as doubles in both directions: 2.6 is shown as 3, and an edit to 4 is sent
      // back as 4.0.
      int32_t value = detail::NearestInt32(widget.number);
      IntegerFieldOptions options;
      // A bound the plugin left unset keeps the default of IntegerFieldOptions.
      if (widget.min) options.minimum = detail::NearestInt32(*widget.min);
      if (widget.max) options.maximum = detail::NearestInt32(*widget.max);
      if (IntegerField(label, value, options)) sink.Add(static_cast<double>(value));
      break;
    }
    case WidgetKind::kLength: {
      double meters = widget.number;
      if (LengthField(label, meters, units, {.minimum = widget.min, .maximum = widget.max})) sink.Add(meters);
      break;
    }
    case WidgetKind::kAngle: {
      double radians = widget.number;
      if (AngleField(
              label, radians,
              {.minimum = widget.min, .maximum = widget.max, .decimals = detail::PluginDecimals(widget.decimals)}))
        sink.Add(radians);
      break;
    }
    case WidgetKind::kSlider: {
      const detail::DoubleRange range = detail::SliderRange(widget.min, widget.max);
      // Brought into the range before drawing. This alone records no change; the plugin hears of
      // the new value only once the user moves the slider.
      double value = detail::ClampInto(widget.number, range);
      if (SliderField(label, value, range.minimum, range.maximum,
                      {.decimals = detail::PluginDecimals(widget.decimals), .suffix = widget.hint}))
        sink.Add(value);
      break;
    }
    case WidgetKind::kIntegerSlider: {
      const detail::IntegerRange range = detail::IntegerSliderRange(widget.min, widget.max);
      // The bounds are ordered for std::clamp only, and the slider still gets them as sent. With a
      // minimum of 10 and a maximum of 0, a value of 12 becomes 10.
      int32_t value = std::clamp(detail::NearestInt32(widget.number), std::min(range.minimum, range.maximum),
                                 std::max(range.minimum, range.maximum));
      if (IntegerSlider(label, value, range.minimum, range.maximum)) sink.Add(static_cast<double>(value));
      break;
    }
    case WidgetKind::kCheckbox: {
      bool value = widget.flag;
      if (CheckboxField(label, value)) sink.Add(value);
      break;
    }
    case WidgetKind::kToggle: {
      bool value = widget.flag;
      if (ToggleSwitch(label, value)) sink.Add(value);
      break;
    }
    case WidgetKind::kRadio: {
      int chosen = widget.index;
      // Picking the button that is already chosen is not recorded as a change.
      if (RadioChoice(label, chosen, Views(widget.choices)) && chosen != widget.index)
        sink.Add(static_cast<double>(chosen));
      break;
    }
    case WidgetKind::kDropdown: {
      int chosen = widget.index;
      if (SearchableCombo(label, chosen, Views(widget.choices))) sink.Add(static_cast<double>(chosen));
      break;
    }
    case WidgetKind::kColor: {
      std::array<float, 4> color = ToArray(widget.color);
      if (ColorField(label, color, widget.alpha)) sink.Add(ToPluginColor(color));
      break;
    }
    case WidgetKind::kSwatches: {
      std::vector<SwatchItem> swatches;
      swatches.reserve(widget.choices.size());
      for (size_t index = 0; index < widget.choices.size(); ++index) {
        // A choice without a colour of its own is drawn opaque white: with three choices and two
        // colours, the third is white.
        swatches.push_back({.label = widget.choices[index],
                            .color = index < widget.swatches.size() ? ToArray(widget.swatches[index])
                                                                    : std::array<float, 4>{1, 1, 1, 1}});
      }
      int chosen = widget.index;
      if (SwatchChoice(label, chosen, swatches)) sink.Add(static_cast<double>(chosen));
      break;
    }
    case WidgetKind::kButton:
      // The value is always true and stands for one press; there is no change on other frames.
      if (StyledButton(label.c_str(), widget.flag ? ButtonStyle::kPrimary : ButtonStyle::kNormal)) sink.Add(true);
      break;
    case WidgetKind::kProgress:
      ProgressBar(detail::ProgressFraction(widget.number), widget.text);
      break;
    case WidgetKind::kImage:
      DrawImage(widget);
      break;
    case WidgetKind::kTree: {
      std::string selected = widget.text;
      if (TreeSelect(widget.key, MakeTreeViewItems(widget.items), selected)) sink.Add(std::move(selected));
      break;
    }
    case WidgetKind::kTable:
      DrawTable(widget, sink);
      break;
    case WidgetKind::kCanvas:
      DrawCanvas(widget, sink);
      break;
    case WidgetKind::kSection:
      // Children are visited only while the header reports the section as open. They append to
      // changes under their own keys, and the section's sink stays empty.
      if (SectionHeader(label.c_str(), widget.flag)) DrawPluginWidgetList(widget.children, units, changes);
      break;
    case WidgetKind::kColumns:
      DrawColumns(widget, units, changes);
      break;
    case WidgetKind::kTabs:
      DrawTabs(widget, units, changes);
      break;
    case WidgetKind::kRow:
      DrawRow(widget, units, changes);
      break;
    case WidgetKind::kColumn:
    case WidgetKind::kTab:
      // Drawn only by their parent.
      break;
  }
}

}  // namespace

// Converts depth first and calls itself for each item's children; an empty list ends the
// recursion, which goes as deep as the plugin's tree.
std::vector<TreeSelectItem> MakeTreeViewItems(std::span<const plugincontract::PluginTreeItem> items) {
  std::vector<TreeSelectItem> converted;
  converted.reserve(items.size());
  for (const plugincontract::PluginTreeItem& item : items) {
    converted.push_back(
        {.id = item.id, .label = item.label, .children = MakeTreeViewItems(item.children), .open = item.open});
  }
  return converted;
}

// The order of steps matters, because the gesture and the tooltip both refer to the last item
// drawn and the error line adds another.
void DrawPluginWidget(const PluginWidget& widget, const units::UnitSettings& units, PluginWidgetChanges& changes) {
  PushWidgetScope(widget.key);
  BeginDisabledIf(widget.disabled);
  WidgetChangeSink sink(changes, widget);
  DrawKind(widget, units, changes, sink);
  // Comes after DrawKind, which may have added the change and has just drawn the control that
  // GestureOfLastItem asks about.
  if (HasGesture(widget.kind)) sink.SetGesture(GestureOfLastItem());
  if (!widget.tip.empty()) SetItemTooltip(widget.tip);
  EndDisabledIf();
  // Stands outside the disabled block, so the error of a disabled widget is not greyed out with
  // it.
  if (!widget.error.empty()) FieldError(widget.error);
  ImGui::PopID();
}

// Neighbouring fields share one property table, and any other kind ends the run. A heading, two
// number fields and a button give the heading, a table holding both fields, then the button.
void DrawPluginWidgetList(std::span<const PluginWidget> widgets, const units::UnitSettings& units,
                          PluginWidgetChanges& changes) {
  for (size_t start = 0; start < widgets.size();) {
    if (!IsFieldKind(widgets[start].kind)) {
      DrawPluginWidget(widgets[start], units, changes);
      ++start;
      continue;
    }
    size_t end = start;
    while (end < widgets.size() && IsFieldKind(widgets[end].kind)) ++end;
    // Apart from the scope of the run's first field, which is drawn inside it.
    PushWidgetScope("fields:" + widgets[start].key);
    // When the table does not open, the whole run is skipped for this frame, but the scope is
    // still popped and the loop moves past it.
    if (BeginPropertyTable(widgets[start].key.c_str(), kPropertyLabelWidth)) {
      for (size_t index = start; index < end; ++index) DrawPluginWidget(widgets[index], units, changes);
      EndPropertyTable();
    }
    ImGui::PopID();
    // Continues at the first widget that is not a field. The run holds at least one widget, so the
    // loop always advances.
    start = end;
  }
}

}  // namespace gui
