// The block through which a running plugin's natives reach the plugin and the host. Made at each start, given to the
// plugin's engine as its host context, and destroyed when the plugin stops.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/extensions/ExtensionsState.h"
#include "plugins/host/DocumentState.h"
#include "plugins/host/PluginRecord.h"

namespace plugins {

struct NetworkRequests;

struct NativeContext {
  PluginRecord* record = nullptr;
  // Empty for a built-in plugin.
  std::filesystem::path folder;
  // The host's messages for the user, shared by all plugins.
  std::vector<std::string>* messages = nullptr;
  const std::string* locale = nullptr;
  const NumberFormat* number_format = nullptr;
  // The host's requests in flight and its fetcher; without a fetcher "network" is not offered.
  NetworkRequests* network = nullptr;
  std::optional<ToolRequest>* tool_request = nullptr;
  std::optional<CameraRequest>* camera_request = nullptr;
  const ViewportState* viewport = nullptr;
  const std::vector<SelectedItem>* selected_items = nullptr;
  // The host's steady clock in nanoseconds.
  const std::function<int64_t()>* clock = nullptr;
  // The generation of this start; work the plugin leaves for later carries it.
  uint64_t generation = 0;
  // The host's data folder joined with the plugin id; empty when the program keeps no plugin data.
  std::filesystem::path data_folder;
  // Set exactly when the plugin runs from in-memory files.
  const PluginFiles* files = nullptr;
  // Image ids are made from it: "1", "2", ...
  uint64_t image_serial = 0;
  // The host's queue of file dialogs, shared by all plugins, and this start's request counter.
  std::deque<PluginFileDialog>* dialog_requests = nullptr;
  uint64_t dialog_serial = 0;
  // This start's network request counter, separate from the dialogs'.
  uint64_t fetch_serial = 0;
  // The host's plugin manager state, which keeps the open panels, and how it is saved after a change.
  extensions::ExtensionsState* state = nullptr;
  std::function<void()> save_state;

  // Throws the "PermissionError" that says whether to grant the permission or to ask for it in plugin.json, unless
  // `granted` holds.
  void RequirePermission(bool granted, std::string_view permission) const;
  // Opens or closes one of the plugin's surfaces; opening clears a stop or a wait for a retry, and a panel's state
  // is saved so it opens again at the next start. Runs no plugin code.
  void SetSurfaceOpen(PluginSurface& surface, bool open);
};

}  // namespace plugins
