// What a plugin returns for its tool and its viewport hooks: the tool-state and overlay-drawing readers over the
// same text, and the tool events written with its bytes as key and typed text. Each answers with a record or its
// message, and the events are always JSON.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "plugins/plugincontract/OverlayDrawing.h"
#include "plugins/plugincontract/ToolState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto state = plugincontract::ParseToolState(text);
  if (!state && state.error().empty()) __builtin_trap();
  const auto drawing = plugincontract::ParseOverlayDrawing(text);
  if (!drawing && drawing.error().empty()) __builtin_trap();
  if (drawing) {
    for (const plugincontract::PluginToolShape& shape : drawing->shapes) {
      if (!(shape.opacity >= 0 && shape.opacity <= 1)) __builtin_trap();
    }
    for (const plugincontract::PluginPickableItem& item : drawing->items) {
      if (item.segments.size() % 2 != 0) __builtin_trap();
    }
  }
  const std::vector<plugincontract::PluginToolEvent> events = {
      {.type = plugincontract::ToolEventType::kKeyDown, .key = std::string(text.substr(0, 8))},
      {.type = plugincontract::ToolEventType::kValue, .text = std::string(text)},
      {.type = static_cast<plugincontract::ToolEventType>(size % 16),
       .point =
           plugincontract::PluginToolPoint{.inferences = {static_cast<plugincontract::InferenceKind>(size % 32)}}}};
  if (!nlohmann::json::accept(plugincontract::ToolEventsToJson(events))) __builtin_trap();
  return 0;
}
