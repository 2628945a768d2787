// Reading a plugin's overlay drawing.
#include "plugins/plugincontract/OverlayDrawing.h"

#include <fmt/format.h>

#include <array>
#include <nlohmann/json.hpp>

#include "detail/StrictJson.h"
#include "plugincontract/detail/Malformed.h"
#include "plugincontract/detail/ShapeReading.h"

namespace plugincontract {
namespace {

using nlohmann::json;

// Turns the JSON text of an overlay into shapes, snap targets and pickable items.
// ParseOverlayDrawing walks the three optional members and hands each element to its parser, while
// shapes and points go through the shared shape reader. The parsers report trouble by throwing,
// and the entry point turns both kinds of exception into an error string, so one bad element
// rejects the whole drawing.
constexpr std::array<std::string_view, 3> kSnapKindNames = {"point", "line", "plane"};

PluginSnapTarget ParseSnapTarget(const json& value) {
  if (!value.is_object()) throw Malformed{"snap targets must be objects"};
  const std::string kind_name = value.value("kind", std::string());
  const auto kind = std::ranges::find(kSnapKindNames, kind_name);
  if (kind == kSnapKindNames.end()) throw Malformed{fmt::format("unknown snap target kind '{}'", kind_name)};
  PluginSnapTarget target;
  // The position in kSnapKindNames becomes the enum value, so the table must keep the order of
  // SnapKind.
  target.kind = static_cast<SnapKind>(kind - kSnapKindNames.begin());
  // Kind 1 is "line", which needs two points; "point" and "plane" need one.
  const size_t needed = target.kind == 1 ? 2 : 1;
  const auto points = value.find("points");
  // The count must match exactly and is checked before indexing, so a line with three points is
  // refused as well as one with a single point.
  if (points == value.end() || !points->is_array() || points->size() != needed) {
    throw Malformed{fmt::format("a {} snap target needs {} point(s)", kind_name, needed)};
  }
  const cgmath::Point3<double> first = ParsePoint((*points)[0]);
  target.firstPoint = first;
  if (needed == 2) target.secondPoint = ParsePoint((*points)[1]);
  // Only a plane (kind 2) reads its normal from the JSON, and there the key is required. The other
  // kinds keep this upward default.
  target.normal = {0, 0, 1};
  if (target.kind == 2) {
    const cgmath::Point3<double> normal = ParsePoint(value.at("normal"));  // the library's key-not-found error
    target.normal = {normal.x, normal.y, normal.z};
  }
  target.infinite = value.value("infinite", false);
  target.label = value.value("label", std::string());
  return target;
}

PluginPickableItem ParsePickableItem(const json& value) {
  // The ternary avoids looking up a key in something that is no object; the test below then stops
  // before it dereferences the end iterator.
  const auto id = value.is_object() ? value.find("id") : value.end();
  if (!value.is_object() || id == value.end() || !id->is_string()) {
    throw Malformed{"pickable items must be objects with a string id"};
  }
  PluginPickableItem item;
  item.id = id->get<std::string>();
  ReadItemPoints(value, "segments", item.segments);
  ReadItemPoints(value, "points", item.points);
  // Segments are a flat list of point pairs: four points make two segments, three are refused.
  if (item.segments.size() % 2 != 0) throw Malformed{"an item's segments need two points each"};
  return item;
}

}  // namespace

std::expected<PluginViewport, std::string> ParseOverlayDrawing(std::string_view text) {
  const std::optional<json> value = plugins::detail::ParseStrictJson(text);
  if (!value || !value->is_object()) return std::unexpected("A plugin's overlay drawing is not a JSON object");
  constexpr std::string_view kPrefix = "Malformed plugin overlay drawing: ";
  try {
    PluginViewport drawing;
    ParseShapes(*value, drawing.shapes);
    if (const auto snaps = value->find("snaps"); snaps != value->end()) {
      if (!snaps->is_array()) throw Malformed{"\"snaps\" must be an array"};
      for (const json& snap : *snaps) drawing.snaps.push_back(ParseSnapTarget(snap));
    }
    if (const auto items = value->find("items"); items != value->end()) {
      if (!items->is_array()) throw Malformed{"\"items\" must be an array"};
      for (const json& item : *items) drawing.items.push_back(ParsePickableItem(item));
    }
    return drawing;
  } catch (const Malformed& malformed) {
    return std::unexpected(std::string(kPrefix) + malformed.message);
  } catch (const json::exception& error) {
    return std::unexpected(std::string(kPrefix) + error.what());
  }
}

}  // namespace plugincontract
