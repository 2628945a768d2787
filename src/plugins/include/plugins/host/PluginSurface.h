// A plugin's own windows and sections (panels, dialogs, Properties sections, a tool's options) as the host keeps
// them, and the user's changes that go back into one surface's next draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/extensions/PluginSurfaceEntry.h"
#include "application/extensions/WidgetChange.h"

namespace plugins {

using extensions::SurfaceKind;

// A plugin may declare at most this many surfaces of all kinds together.
inline constexpr size_t kMaxPluginSurfaces = 200;
// The widget JSON of one draw may take at most this many bytes.
inline constexpr size_t kMaxWidgetJsonBytes = 8 * 1024 * 1024;

struct PluginSurface {
  // Unique within the plugin across all kinds.
  std::string id;
  std::string title;
  SurfaceKind kind = SurfaceKind::kPanel;
  bool modal = false;  // only a dialog
  // For a Properties section: whether its last draw showed content.
  bool open = false;
  float preferred_width = 0;  // 0: no preference
  float preferred_height = 0;
  // The last accepted tree; replaced whole, never changed, so the interface may keep it across frames.
  std::shared_ptr<const plugincontract::PluginWidgetList> widgets;
  // Why the last draw failed or was refused.
  std::optional<std::string> error;
};

// The changes the user made to one surface since its last draw, in the order made.
struct SurfaceInput {
  std::string plugin_id;
  std::string surface_id;
  uint64_t generation = 0;
  std::vector<extensions::WidgetChange> changes;
};

// The last widget gesture whose model edit a later draw of the same gesture amends, so that one drag of a slider
// is one undo step. `entry_id` names the step as the lease's edit merge does.
struct LastWidgetEdit {
  std::string plugin_id;
  std::string surface_id;
  uint64_t generation = 0;
  uint64_t edit_group = 0;
  uint64_t model_serial = 0;
  uint64_t entry_id = 0;
};

// The kind's name in messages: "panel", "dialog", "Properties section" or "tool's options".
std::string_view SurfaceKindName(SurfaceKind kind);

}  // namespace plugins
