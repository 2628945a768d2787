// Reading the shapes and points of plugin tool states and overlay drawings.
#include "plugincontract/detail/ShapeReading.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "detail/StrictJson.h"
#include "plugincontract/detail/Malformed.h"
#include "plugincontract/detail/NameTables.h"

namespace plugincontract {
namespace {

using detail::FindName;
using nlohmann::json;

// Reads shapes and points out of parsed JSON for the tool state and overlay readers. ParseShapes
// hands each array element to ParseShape, which looks names up in these tables and reads
// coordinates through ParsePoint. Nothing is caught here: callers must handle both Malformed and
// the JSON library's exceptions. The position of a name is cast to its enum, so the tables must
// keep the enums' order.
constexpr std::array<std::string_view, 6> kShapeNames = {"lines", "polyline", "polygon", "points", "text", "image"};
constexpr std::array<std::string_view, 3> kStippleNames = {"solid", "dashed", "dotted"};

// The library's defaulted lookup for a float, which raises its own type error for anything but a number or a
// boolean; the conversion itself is clamped, since a double beyond a float's range does not convert.
float ReadLibraryFloat(const json& object, std::string_view key, float fallback) {
  const auto found = object.find(key);
  if (found == object.end()) return fallback;
  if (!found->is_number() && !found->is_boolean()) return found->get<float>();  // throws the library's type error
  return plugins::detail::ClampToFloat(plugins::detail::NumberOrBoolean(*found));
}

PluginToolShape ParseShape(const json& value) {
  if (!value.is_object()) throw Malformed{"shapes must be objects"};
  PluginToolShape shape;
  // A missing kind becomes an empty string and fails the lookup below; one that is present but no
  // string raises the library's type error instead.
  const std::string kind_name = value.value("kind", std::string());
  const std::optional<int32_t> kind = FindName(kShapeNames, kind_name);
  if (!kind) throw Malformed{fmt::format("unknown shape kind '{}'", kind_name)};
  shape.kind = static_cast<ToolShapeKind>(*kind);
  // Points are optional at this stage. Only images have their number checked, further down.
  if (const auto points = value.find("points"); points != value.end()) {
    if (!points->is_array()) throw Malformed{"\"points\" must be an array"};
    for (const json& point : *points) shape.points.push_back(ParsePoint(point));
  }
  shape.screen = value.value("screen", false);
  // A color that is no object, such as the string "red", is passed over and the shape keeps its
  // default color. Inside an object, missing r, g and b read as 0 and a missing a as 1.
  if (const auto color = value.find("color"); color != value.end() && color->is_object()) {
    shape.color = {ReadLibraryFloat(*color, "r", 0), ReadLibraryFloat(*color, "g", 0), ReadLibraryFloat(*color, "b", 0),
                   ReadLibraryFloat(*color, "a", 1)};
  }
  shape.width = ReadLibraryFloat(value, "width", 1);
  const std::string stipple_name = value.value("stipple", std::string("solid"));
  const std::optional<int32_t> stipple = FindName(kStippleNames, stipple_name);
  if (!stipple) throw Malformed{fmt::format("unknown stipple '{}'", stipple_name)};
  shape.stipple = static_cast<Stipple>(*stipple);
  shape.text = value.value("text", std::string());
  // The image id and opacity are read for images only; other kinds ignore those keys.
  if (shape.kind == ToolShapeKind::kImage) {
    shape.image = value.value("image", std::string());
    if (shape.image.empty() || shape.points.size() != 4) throw Malformed{"images need an image id and four corners"};
    // Opacity outside the range is pulled in, not refused: 1.7 becomes 1 and -0.2 becomes 0.
    shape.opacity = std::clamp(ReadLibraryFloat(value, "opacity", 1), 0.0f, 1.0f);
  }
  return shape;
}

}  // namespace

// Accepts two or three numbers, with z set to 0 when left out, so [3, 4] gives (3, 4, 0). Booleans
// do not count as numbers here, unlike in ReadLibraryFloat.
cgmath::Point3<double> ParsePoint(const json& value) {
  const bool numbers = value.is_array() && (value.size() == 2 || value.size() == 3) &&
                       std::ranges::all_of(value, [](const json& element) { return element.is_number(); });
  if (!numbers) throw Malformed{"points must be arrays of two or three numbers"};
  return {value[0].get<double>(), value[1].get<double>(), value.size() == 3 ? value[2].get<double>() : 0.0};
}

// Appends to the vector without clearing it, and a missing key adds nothing. If a later shape
// throws, the earlier ones are already in the vector, so callers should drop their result on an
// exception.
void ParseShapes(const json& object, std::vector<PluginToolShape>& shapes) {
  const auto found = object.find("shapes");
  if (found == object.end()) return;
  if (!found->is_array()) throw Malformed{"\"shapes\" must be an array"};
  for (const json& shape : *found) shapes.push_back(ParseShape(shape));
}

// Appends like ParseShapes. The key is passed in so that the error names the member at fault, and
// whether the number of points makes sense is left to the caller.
void ReadItemPoints(const json& item, std::string_view key, std::vector<cgmath::Point3<double>>& points) {
  const auto found = item.find(key);
  if (found == item.end()) return;
  if (!found->is_array()) throw Malformed{fmt::format("an item's \"{}\" must be an array", key)};
  for (const json& point : *found) points.push_back(ParsePoint(point));
}

}  // namespace plugincontract
