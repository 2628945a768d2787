// One plugin surface as the interface draws it each frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "application/plugincontract/PluginWidgetRecords.h"

namespace extensions {

enum class SurfaceKind : int32_t { kPanel = 0, kDialog = 1, kPropertiesSection = 2, kToolOptions = 3 };

struct SurfaceEntry {
  std::string plugin_id;
  // The plugin's generation; the interface copies it into every change it reports for the surface.
  uint64_t generation = 0;
  std::string surface_id;
  std::string title;
  SurfaceKind kind = SurfaceKind::kPanel;
  bool modal = false;  // only a modal dialog
  bool open = false;
  float preferred_width = 0;  // 0: no preference
  float preferred_height = 0;
  // Set only for an open surface with a widget list, with the images attached.
  std::shared_ptr<const plugincontract::PluginWidgetList> widgets;
  std::string error;  // the last draw's error, empty for none
};

}  // namespace extensions
