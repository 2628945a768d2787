// Writing a plugin tool's events and reading the state it shows.
#include "plugins/plugincontract/ToolState.h"

#include <array>
#include <nlohmann/json.hpp>

#include "detail/StrictJson.h"
#include "plugincontract/detail/Malformed.h"
#include "plugincontract/detail/NameTables.h"
#include "plugincontract/detail/ShapeReading.h"

namespace plugincontract {
namespace {

using detail::NameOf;
using nlohmann::json;

// Carries data both ways between the host and a plugin's tool. ToolEventsToJson writes a batch of
// input events as one JSON array, building each object from the event, its optional inference
// point and its optional picked entity. ParseToolState reads back the status, measurement,
// reference point and shapes, turning exceptions from the shared point and shape readers into an
// error string. The name tables are indexed by enum value, so their order must follow the enums.
constexpr std::array<std::string_view, 12> kEventNames = {"activate", "deactivate", "suspend",     "resume",
                                                          "cancel",   "down",       "doubleClick", "up",
                                                          "move",     "value",      "keyDown",     "keyUp"};
// Indexed by InferenceKind when a point is written. A new kind needs its name at the matching
// position, or the names after it shift for plugins.
constexpr std::array<std::string_view, 22> kInferenceNames = {"origin",
                                                              "componentOrigin",
                                                              "endpoint",
                                                              "intersection",
                                                              "midpoint",
                                                              "arcMidpoint",
                                                              "onEdge",
                                                              "onFace",
                                                              "center",
                                                              "guidePoint",
                                                              "onLine",
                                                              "redAxis",
                                                              "greenAxis",
                                                              "blueAxis",
                                                              "fromPoint",
                                                              "parallel",
                                                              "extendEdge",
                                                              "perpendicular",
                                                              "perpendicularToEdge",
                                                              "perpendicularToFace",
                                                              "free",
                                                              "snap"};

// Starts from an explicit array so that an empty path is written as [] and not as null.
json IdsToJson(const std::vector<model::EntityId>& ids) {
  json list = json::array();
  for (const model::EntityId id : ids) list.push_back(id.GetValue());
  return list;
}

// Writes null for a missing id, so the key is still there for the plugin to read.
json OptionalIdToJson(const std::optional<model::EntityId>& id) {
  return id ? json(id->GetValue()) : json(nullptr);
}

json PointToJson(const PluginToolPoint& point) {
  json inferences = json::array();
  for (const InferenceKind kind : point.inferences) {
    // A kind the table has no name for is written as "other", so the list keeps one entry per
    // inference.
    inferences.push_back(NameOf(kInferenceNames, static_cast<int32_t>(kind), "other"));
  }
  // Six key and value pairs in braces make a JSON object, while the three bare coordinates make an
  // array.
  return {{"position", {point.position.x, point.position.y, point.position.z}},
          {"inferences", std::move(inferences)},
          {"vertex", OptionalIdToJson(point.vertex)},
          {"edge", OptionalIdToJson(point.edge)},
          {"face", OptionalIdToJson(point.face)},
          {"path", IdsToJson(point.path)}};
}

json EventToJson(const PluginToolEvent& event) {
  // These members are on every event. The type falls back to "move" for a value outside the table,
  // and x and y are widened to double, which keeps their exact value.
  json object = {{"type", NameOf(kEventNames, static_cast<int32_t>(event.type), "move")},
                 {"x", double{event.x}},
                 {"y", double{event.y}},
                 {"shift", event.shift},
                 {"ctrl", event.ctrl},
                 {"alt", event.alt}};
  // Only these four types carry extra members, so a plugin must look at the type before it reads
  // them. Repeat goes with keyDown alone; keyUp has just the key.
  switch (event.type) {
    case ToolEventType::kCancel:
      object["reason"] = event.reason;
      break;
    case ToolEventType::kValue:
      object["text"] = event.text;
      break;
    case ToolEventType::kKeyDown:
      object["key"] = event.key;
      object["repeat"] = event.repeat;
      break;
    case ToolEventType::kKeyUp:
      object["key"] = event.key;
      break;
    default:
      break;
  }
  // Without a point or a pick the key is left out altogether, unlike the ids inside a point, which
  // are written as null.
  if (event.point) object["point"] = PointToJson(*event.point);
  if (event.picked)
    object["picked"] = {{"leaf", event.picked->leaf.GetValue()}, {"path", IdsToJson(event.picked->path)}};
  return object;
}

}  // namespace

// Keeps the events in the order given, which matters to a tool that pairs down with up. No events
// give an empty array.
std::string ToolEventsToJson(std::span<const PluginToolEvent> events) {
  json list = json::array();
  for (const PluginToolEvent& event : events) list.push_back(EventToJson(event));
  return plugins::detail::DumpCompact(list);
}

// The members are optional, so an empty object gives a state with empty texts, no reference and no
// shapes. A member of the wrong type is an error and no partial state is returned.
std::expected<PluginToolState, std::string> ParseToolState(std::string_view text) {
  const std::optional<json> value = plugins::detail::ParseStrictJson(text);
  if (!value || !value->is_object()) return std::unexpected("A plugin tool's state is not a JSON object");
  constexpr std::string_view kPrefix = "Malformed plugin tool state: ";
  try {
    PluginToolState state;
    // The default applies only when the key is missing. A null or a number here raises the
    // library's type error, which ends up in the last catch below.
    state.status = value->value("status", std::string());
    state.measurement_label = value->value("measurementLabel", std::string());
    state.measurement = value->value("measurement", std::string());
    // Null means the same as leaving the key out, so a plugin can clear its reference either way.
    // Anything else must be a valid point: [1, 2] gives (1, 2, 0).
    if (const auto reference = value->find("reference"); reference != value->end() && !reference->is_null()) {
      state.reference = ParsePoint(*reference);
    }
    ParseShapes(*value, state.shapes);
    return state;
  } catch (const Malformed& malformed) {
    return std::unexpected(std::string(kPrefix) + malformed.message);
  } catch (const json::exception& error) {
    return std::unexpected(std::string(kPrefix) + error.what());
  }
}

}  // namespace plugincontract
