// Reading a plugin's widget tree and writing the widget changes it receives.
#include "plugins/plugincontract/WidgetList.h"

#include <fmt/format.h>

#include <array>
#include <nlohmann/json.hpp>

#include "detail/StrictJson.h"
#include "plugincontract/detail/Malformed.h"
#include "plugincontract/detail/NameTables.h"

namespace plugincontract {
namespace {

using detail::FindName;
using nlohmann::json;
using plugins::detail::ClampToFloat;
using plugins::detail::ClampToInt32;

// Reads the widget tree a plugin describes in JSON and writes back the values the user changed.
// ParseWidgetList hands each element to ParseWidget, which calls itself for children and passes
// tree items and canvas shapes to their own parsers. The small Read functions check a member's
// type before converting it and throw Malformed, which ParseWidgetList turns into an error string.
// In the other direction, WidgetInputsToJson maps widget keys to values. Name tables are cast to
// enums by position, so their order must match.
constexpr std::array<std::string_view, 31> kWidgetKindNames = {
    "text",     "heading", "separator", "spacing", "readOnly",      "textField", "textBox", "number",
    "integer",  "length",  "angle",     "slider",  "integerSlider", "checkbox",  "toggle",  "radio",
    "dropdown", "color",   "swatches",  "button",  "progress",      "image",     "tree",    "table",
    "canvas",   "section", "columns",   "column",  "tabs",          "tab",       "row"};
constexpr std::array<std::string_view, 5> kToneNames = {"normal", "muted", "success", "warning", "error"};
constexpr std::array<std::string_view, 4> kCanvasShapeNames = {"polyline", "polygon", "circle", "text"};

// Never returns, so a reader can call it as a guard and convert the value on the next line.
[[noreturn]] void WrongType(std::string_view key) {
  throw Malformed{fmt::format("\"{}\" has the wrong type", key)};
}

// Gives null only for a missing key; a member holding JSON null still gives a pointer. That is why
// a label of null is a wrong type for ReadString, while the optional readers test for null
// themselves. The pointer refers into the object and must not outlive it.
const json* Member(const json& object, std::string_view key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::string ReadString(const json& object, std::string_view key) {
  const json* value = Member(object, key);
  if (!value) return {};
  if (!value->is_string()) WrongType(key);
  return value->get<std::string>();
}

bool ReadBool(const json& object, std::string_view key) {
  const json* value = Member(object, key);
  if (!value) return false;
  if (!value->is_boolean()) WrongType(key);
  return value->get<bool>();
}

// Any number, a fraction cut toward zero, or a boolean.
int32_t ReadInt(const json& object, std::string_view key, int32_t fallback) {
  const json* value = Member(object, key);
  if (!value) return fallback;
  // The library counts unsigned numbers as integers too, so they are split off first: a value
  // above the int64 range would turn negative in the signed read below. Going through double loses
  // nothing that matters, since it is exact for the whole int32 range. On the signed path
  // -3,000,000,000 becomes -2,147,483,648.
  if (value->is_number_integer()) {
    if (value->is_number_unsigned()) return ClampToInt32(static_cast<double>(value->get<uint64_t>()));
    return static_cast<int32_t>(std::clamp<int64_t>(value->get<int64_t>(), INT32_MIN, INT32_MAX));
  }
  if (!value->is_number() && !value->is_boolean()) WrongType(key);
  return ClampToInt32(plugins::detail::NumberOrBoolean(*value));
}

// Stricter than ReadInt and ReadFloat: a boolean is a wrong type here, not 0 or 1.
double ReadDouble(const json& object, std::string_view key) {
  const json* value = Member(object, key);
  if (!value) return 0;
  if (!value->is_number()) WrongType(key);
  return value->get<double>();
}

float ReadFloat(const json& object, std::string_view key, float fallback) {
  const json* value = Member(object, key);
  if (!value) return fallback;
  if (!value->is_number() && !value->is_boolean()) WrongType(key);
  return ClampToFloat(plugins::detail::NumberOrBoolean(*value));
}

// One element that is no string rejects the list, and the error names the key, not the element. A
// missing key gives an empty list.
std::vector<std::string> ReadStringList(const json& object, std::string_view key) {
  const json* value = Member(object, key);
  if (!value) return {};
  if (!value->is_array()) WrongType(key);
  std::vector<std::string> list;
  for (const json& element : *value) {
    if (!element.is_string()) WrongType(key);
    list.push_back(element.get<std::string>());
  }
  return list;
}

// Keeps "no limit given" apart from a limit of 0: a missing key or null gives nothing, while 0
// gives a value.
std::optional<double> ReadOptionalNumber(const json& object, std::string_view key) {
  const json* value = Member(object, key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_number()) throw Malformed{fmt::format("\"{}\" must be a number", key)};
  return value->get<double>();
}

// r, g and b default to 0, a to 1.
PluginColor ReadColor(const json& object) {
  return {ReadFloat(object, "r", 0), ReadFloat(object, "g", 0), ReadFloat(object, "b", 0), ReadFloat(object, "a", 1)};
}

// Missing or null means no color at all, which differs from an empty object: that one reads as
// opaque black.
std::optional<PluginColor> ReadOptionalColor(const json& object, std::string_view key) {
  const json* value = Member(object, key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_object()) throw Malformed{fmt::format("\"{}\" must be a color", key)};
  return ReadColor(*value);
}

// The member as an array of objects, each handed to `read`; absent gives nothing.
template <typename Read>
void ForEachObject(const json& object, std::string_view key, Read read) {
  const json* value = Member(object, key);
  if (!value) return;
  if (!value->is_array()) throw Malformed{fmt::format("\"{}\" must be an array", key)};
  for (const json& element : *value) {
    if (!element.is_object()) throw Malformed{fmt::format("\"{}\" must hold objects", key)};
    read(element);
  }
}

// Top items start at depth 0 and each level adds one, so the check on entry limits the recursion
// however deeply the plugin nests its items.
PluginTreeItem ParseWidgetItem(const json& object, int depth) {
  if (depth > kMaxWidgetDepth) throw Malformed{fmt::format("tree items may nest at most {} deep", kMaxWidgetDepth)};
  PluginTreeItem item;
  item.id = ReadString(object, "id");
  item.label = ReadString(object, "label");
  item.open = ReadBool(object, "open");
  ForEachObject(object, "children",
                [&](const json& child) { item.children.push_back(ParseWidgetItem(child, depth + 1)); });
  return item;
}

std::vector<cgmath::Point2<float>> ReadCanvasPoints(const json& object) {
  const json* value = Member(object, "points");
  if (!value) return {};
  if (!value->is_array()) WrongType("points");
  std::vector<cgmath::Point2<float>> points;
  for (const json& point : *value) {
    const auto usable = [&](size_t i) { return point[i].is_number() || point[i].is_boolean(); };
    // The order of the tests matters: array and length are settled before the lambda indexes the
    // point. Further entries are ignored, so [1, 2, 9] gives (1, 2).
    if (!point.is_array() || point.size() < 2 || !usable(0) || !usable(1)) WrongType("points");
    points.push_back({ClampToFloat(plugins::detail::NumberOrBoolean(point[0])),
                      ClampToFloat(plugins::detail::NumberOrBoolean(point[1]))});
  }
  return points;
}

PluginWidgetItem ParseCanvasShape(const json& object) {
  PluginWidgetItem shape;
  const std::string name = ReadString(object, "shape");
  const std::optional<int32_t> kind = FindName(kCanvasShapeNames, name);
  // A missing "shape" reads as an empty string, which is not in the table, so it ends here too.
  if (!kind) throw Malformed{fmt::format("unknown canvas shape '{}'", name)};
  shape.kind = static_cast<CanvasShapeKind>(*kind);
  shape.id = ReadString(object, "id");
  shape.points = ReadCanvasPoints(object);
  // Members are read whatever the shape is, so a polyline may carry a radius or text without an
  // error.
  shape.radius = ReadFloat(object, "radius", 0);
  shape.text = ReadString(object, "text");
  shape.stroke = ReadOptionalColor(object, "stroke");
  shape.fill = ReadOptionalColor(object, "fill");
  shape.width = ReadFloat(object, "width", 1);
  return shape;
}

PluginWidget ParseWidget(const json& value, int depth) {
  // Checked before anything is read, so nesting past the limit stops the recursion here. Top
  // widgets are at depth 0.
  if (depth > kMaxWidgetDepth) throw Malformed{fmt::format("widgets may nest at most {} deep", kMaxWidgetDepth)};
  if (!value.is_object()) throw Malformed{"widgets must be objects"};
  PluginWidget widget;
  const std::string kind_name = ReadString(value, "kind");
  const std::optional<int32_t> kind = FindName(kWidgetKindNames, kind_name);
  if (!kind) throw Malformed{fmt::format("unknown widget kind '{}'", kind_name)};
  widget.kind = static_cast<WidgetKind>(*kind);
  // From here on members are read regardless of the widget kind. A missing one gets its default,
  // but one of the wrong type is refused even if this kind has no use for it.
  widget.key = ReadString(value, "key");
  widget.label = ReadString(value, "label");
  widget.text = ReadString(value, "text");
  widget.number = ReadDouble(value, "number");
  widget.flag = ReadBool(value, "flag");
  widget.index = ReadInt(value, "index", 0);
  widget.min = ReadOptionalNumber(value, "min");
  widget.max = ReadOptionalNumber(value, "max");
  // Falls back to 3 when missing; a fraction such as 2.7 is cut to 2.
  widget.decimals = ReadInt(value, "decimals", 3);
  widget.hint = ReadString(value, "hint");
  widget.choices = ReadStringList(value, "choices");
  // Without the key the colour stays all 0; a present one has alpha 1 unless given, and one that is no object reads
  // as opaque black.
  if (const json* color = Member(value, "color")) {
    widget.color = color->is_object() ? ReadColor(*color) : PluginColor{0, 0, 0, 1};
  }
  widget.alpha = ReadBool(value, "alpha");
  // Only a missing tone means "normal". An empty string is looked up like any other name and
  // refused.
  const std::string tone_name = Member(value, "tone") ? ReadString(value, "tone") : "normal";
  const std::optional<int32_t> tone = FindName(kToneNames, tone_name);
  if (!tone) throw Malformed{fmt::format("unknown text tone '{}'", tone_name)};
  widget.tone = static_cast<TextTone>(*tone);
  widget.tip = ReadString(value, "tip");
  widget.error = ReadString(value, "error");
  widget.disabled = ReadBool(value, "disabled");
  // Children go back through ParseWidget one level deeper, which also checks that each is an
  // object; that is why ForEachObject is not used here.
  if (const json* children = Member(value, "children")) {
    if (!children->is_array()) throw Malformed{"\"children\" must be an array"};
    for (const json& child : *children) widget.children.push_back(ParseWidget(child, depth + 1));
  }
  // Tree items count their depth from 0 again, so a tree inside nested sections still has the full
  // item depth to itself.
  ForEachObject(value, "items", [&](const json& item) { widget.items.push_back(ParseWidgetItem(item, 0)); });
  widget.activates = ReadBool(value, "activates");
  ForEachObject(value, "columns", [&](const json& column) {
    widget.columns.push_back({ReadString(column, "title"), ReadBool(column, "numeric")});
  });
  ForEachObject(value, "rows", [&](const json& row) {
    widget.rows.push_back({ReadString(row, "id"), ReadStringList(row, "cells")});
  });
  widget.selection = ReadStringList(value, "selection");
  ForEachObject(value, "swatches", [&](const json& swatch) { widget.swatches.push_back(ReadColor(swatch)); });
  ForEachObject(value, "shapes", [&](const json& shape) { widget.shapes.push_back(ParseCanvasShape(shape)); });
  // Negative sizes become 0, the same as leaving the key out: -20 gives 0.
  widget.width = std::max(0.0f, ReadFloat(value, "width", 0));
  widget.height = std::max(0.0f, ReadFloat(value, "height", 0));
  return widget;
}

json ColorToJson(const PluginColor& color) {
  // Widened exactly, so 0.1f is written as 0.10000000149011612.
  return {{"r", double{color.r}}, {"g", double{color.g}}, {"b", double{color.b}}, {"a", double{color.a}}};
}

// Indexed by the canvas event's type, so the order must follow that enum.
constexpr std::array<std::string_view, 4> kCanvasEventNames = {"click", "doubleClick", "drag", "release"};

// One overload for each kind of value, picked by std::visit. Flags stay JSON booleans and numbers
// stay numbers, so the plugin gets the type its widget produced. A new alternative in WidgetValue
// needs its own overload here, as an implicit conversion could otherwise pick the wrong one.
json ValueToJson(const extensions::WidgetValue& value) {
  struct {
    json operator()(bool flag) const { return flag; }
    json operator()(double number) const { return number; }
    json operator()(const std::string& text) const { return text; }
    json operator()(const PluginColor& color) const { return ColorToJson(color); }
    json operator()(const std::vector<std::string>& list) const { return list; }
    json operator()(const extensions::CanvasEvent& event) const {
      // The cast to an unsigned type turns a negative value into a huge one, so the single
      // comparison below covers both ends; anything outside the table is written as "click".
      const auto type = static_cast<size_t>(event.type);
      return {{"type", type < kCanvasEventNames.size() ? kCanvasEventNames[type] : kCanvasEventNames[0]},
              {"x", double{event.x}},
              {"y", double{event.y}},
              {"dx", double{event.dx}},
              {"dy", double{event.dy}},
              {"item", event.item},
              {"button", event.button}};
    }
    json operator()(const extensions::TableSelection& table) const {
      return {{"selection", table.selection}, {"activated", table.activated}};
    }
  } visitor;
  return std::visit(visitor, value);
}

}  // namespace

// One bad widget rejects the whole list, and no partial tree is returned. An empty array is valid
// and gives an empty list.
std::expected<PluginWidgetList, std::string> ParseWidgetList(std::string_view text) {
  const std::optional<json> value = plugins::detail::ParseStrictJson(text);
  if (!value || !value->is_array()) return std::unexpected("The widget list is not a JSON array");
  try {
    PluginWidgetList widgets;
    widgets.reserve(value->size());
    for (const json& element : *value) widgets.push_back(ParseWidget(element, 0));
    return widgets;
  } catch (const Malformed& malformed) {
    return std::unexpected("Malformed widget: " + malformed.message);
  }
}

std::string WidgetInputsToJson(std::span<const extensions::WidgetChange> changes) {
  // Starting from an explicit object makes an empty batch come out as {} and not null. Keys are
  // assigned in order, so when a widget changed twice the later value wins.
  json object = json::object();
  for (const extensions::WidgetChange& change : changes) object[change.key] = ValueToJson(change.value);
  return plugins::detail::DumpCompact(object);
}

}  // namespace plugincontract
