// The block through which a running plugin's natives reach the plugin and the host.
#include "plugins/host/NativeContext.h"

#include <fmt/format.h>

#include "scripting/ScriptException.h"

namespace plugins {

// Returns quietly when granted; otherwise the throw ends the calling native. The message depends
// on the manifest: a requested permission points the user to the settings, an unrequested one
// tells the plugin's author to declare it.
void NativeContext::RequirePermission(bool granted, std::string_view permission) const {
  if (granted) return;
  const PluginPermissions& requested = record->manifest.permissions;
  // Any name other than the two file permissions is judged by the network list, where one entry is
  // enough to count as asked.
  const bool asked = permission == "files.dialog"       ? requested.files_dialog
                     : permission == "files.pluginData" ? requested.files_plugin_data
                                                        : !requested.network.empty();
  throw scripting::ScriptException(
      scripting::ScriptException::kPermissionError,
      asked ? fmt::format("{} needs the \"{}\" permission, which you can grant in Extensions > Manage Extensions",
                          record->manifest.name, permission)
            : fmt::format("This plugin needs the \"{}\" permission; add it to \"permissions\" in its plugin.json",
                          permission));
}

}  // namespace plugins
