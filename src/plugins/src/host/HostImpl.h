// What the host holds; shared by the files that implement its operations.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/NetworkRequests.h"
#include "plugins/extensions/ExtensionsState.h"
#include "plugins/extensions/PluginCatalog.h"
#include "plugins/host/DocumentState.h"
#include "plugins/host/PluginFrameBudget.h"
#include "plugins/host/PluginHost.h"
#include "plugins/host/PluginRecord.h"
#include "plugins/host/PluginSurface.h"
#include "scripting/Runtime.h"

namespace plugins {

// A call the host refuses before any plugin code runs, reported as a script failure with the message.
inline scripting::RunResult HostError(std::string message) {
  return std::unexpected(
      scripting::ScriptError{scripting::ScriptError::kScriptFailed, std::move(message), std::nullopt});
}

struct PluginHost::Impl {
  scripting::Runtime* runtime = nullptr;
  std::filesystem::path settings_dir;
  std::filesystem::path extensions_file;
  std::filesystem::path data_dir;
  extensions::ExtensionsState state;
  // Owned one by one, so the natives' pointers into a record survive a later plugin's arrival.
  std::vector<std::unique_ptr<PluginRecord>> plugins;
  std::vector<std::string> messages;
  std::optional<DocumentState> baseline;
  ViewportState viewport;
  std::optional<ToolRequest> tool_request;
  std::optional<CameraRequest> camera_request;
  std::vector<SelectedItem> selected_items;
  std::deque<PluginFileDialog> dialog_requests;
  std::optional<LastWidgetEdit> surface_pass;
  NetworkRequests network;
  extensions::PluginCatalog catalog;
  PluginFrameBudget budget;
  std::string locale = "en";
  NumberFormat number_format;
  // Steady-clock nanoseconds before which plugin folders are not compared again.
  int64_t next_reload_check = 0;
  std::function<int64_t()> clock = [] { return std::chrono::steady_clock::now().time_since_epoch().count(); };

  // The first record with the id, in host order.
  PluginRecord* Find(std::string_view plugin_id) const;
  std::optional<size_t> IndexOf(std::string_view plugin_id) const;
  // Writes "extensions.json"; the host keeps its state in memory when that fails.
  std::expected<void, std::string> SaveState() const;
  // The time limit of a per-frame call the host makes on its own.
  static scripting::RunOptions PerFrameOptions(const scripting::RunOptions& options);
};

}  // namespace plugins
