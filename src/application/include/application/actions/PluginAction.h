// The interface's requests to the plugins: run a command, switch a plugin or its grants, pick a plugin file format,
// install a package, and the user's input to the plugins' own surfaces. The order is the action's number.
#pragma once

#include <string>

#include "application/extensions/WidgetChange.h"

namespace application {

struct RunPluginCommandAction {
  std::string plugin_id;
  std::string command_id;
};
struct SetPluginEnabledAction {
  std::string plugin_id;
  bool enabled = true;
};
struct SetPluginReloadAction {
  bool reload_on_change = false;
};
struct SetPluginPermissionsAction {
  std::string plugin_id;
  bool granted = false;
};
// Asks for the file to import with, or export to, one of a plugin's file formats.
struct RequestPluginFormatAction {
  std::string plugin_id;
  std::string format_id;
  bool exporting = false;
};
struct RequestPluginInstallAction {};
struct ConfirmPluginInstallAction {
  bool accept = false;
};
struct SetPluginCatalogAction {
  std::string url;
};
// One change the user made to a widget of a plugin's surface.
struct PluginUiInputAction {
  extensions::SurfaceRef surface;
  extensions::WidgetChange change;
};
struct SetPluginSurfaceOpenAction {
  std::string plugin_id;
  std::string surface_id;
  bool open = false;
};

}  // namespace application
