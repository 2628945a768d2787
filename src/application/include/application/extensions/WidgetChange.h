// The user's changes to a plugin's widgets on their way back to the plugin, and the surface they were made on.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "application/plugincontract/PluginWidgetRecords.h"

namespace extensions {

// Which surface of which running plugin; all three must match for a change to reach the surface, so a change made
// on what an earlier start of the plugin drew never reaches the new start.
struct SurfaceRef {
  std::string plugin_id;
  std::string surface_id;
  uint64_t generation = 0;
  friend bool operator==(const SurfaceRef&, const SurfaceRef&) = default;
};

enum class CanvasEventType : int32_t { kClick = 0, kDoubleClick = 1, kDrag = 2, kRelease = 3 };

struct CanvasEvent {
  CanvasEventType type = CanvasEventType::kClick;
  float x = 0;  // pixels from the canvas's top-left corner
  float y = 0;
  float dx = 0;  // a drag's movement since its previous event
  float dy = 0;
  std::string item;  // the id of the shape under the pointer, empty for none
  int32_t button = 0;
  friend bool operator==(const CanvasEvent&, const CanvasEvent&) = default;
};

// A double click on a table row, with the selection its click left.
struct TableSelection {
  std::vector<std::string> selection;
  std::string activated;
  friend bool operator==(const TableSelection&, const TableSelection&) = default;
};

// The alternatives in the order whose index the change's tag holds: bool, number, text, colour, text list (a
// table's new selection), canvas event, table selection.
using WidgetValue = std::variant<bool, double, std::string, plugincontract::PluginColor, std::vector<std::string>,
                                 CanvasEvent, TableSelection>;

// One user change of one widget.
struct WidgetChange {
  std::string key;
  WidgetValue value;
  // The number of the widget activation (one drag, one text edit) the change belongs to, 0 outside one: the host
  // merges the model edits of one gesture into one undo step. The plugin never sees it.
  uint64_t edit_group = 0;
  friend bool operator==(const WidgetChange&, const WidgetChange&) = default;
};

}  // namespace extensions
