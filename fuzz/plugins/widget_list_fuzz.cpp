// A widget tree a plugin's draw returns, and the user's changes sent back with the widgets' own keys and texts:
// the reader answers with a widget list or a message, and the change object is always JSON, whatever the bytes.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "plugins/plugincontract/WidgetList.h"

namespace {

// A change per widget, keyed and valued by the widget's own texts, which may hold any bytes.
void CollectChanges(const plugincontract::PluginWidgetList& widgets, std::vector<extensions::WidgetChange>& changes) {
  for (const plugincontract::PluginWidget& widget : widgets) {
    if (changes.size() >= 64) return;
    changes.push_back({widget.key, widget.text});
    changes.push_back({widget.label, widget.number});
    changes.push_back({widget.hint, widget.choices});
    CollectChanges(widget.children, changes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto widgets = plugincontract::ParseWidgetList(text);
  std::vector<extensions::WidgetChange> changes = {{std::string(text.substr(0, 16)), std::string(text)}};
  if (widgets) {
    CollectChanges(*widgets, changes);
  } else if (widgets.error().empty()) {
    __builtin_trap();
  }
  const std::string written = plugincontract::WidgetInputsToJson(changes);
  if (!nlohmann::json::accept(written)) __builtin_trap();
  return 0;
}
