// One plugin as the host holds it: the public status the rest of the program reads, and what lives only while the
// plugin runs (its engine and the block its natives reach it through).
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "application/plugincontract/PluginToolRecords.h"
#include "foundation/camera/Camera.h"
#include "plugins/extensions/PluginSettings.h"
#include "plugins/host/PluginCommand.h"
#include "plugins/host/PluginManifest.h"
#include "plugins/host/PluginPermissions.h"
#include "plugins/host/PluginSurface.h"

namespace image {
struct ImageBitmap;
}

namespace scripting {
class Engine;
}

namespace plugins {

struct NativeContext;

// How numbers are written for the user: what the plugins' number formatting follows.
struct NumberFormat {
  std::string decimal = ".";
  std::string group = ",";
  std::vector<int32_t> grouping = {3};
  std::string list = ",";
  bool grouping_repeats = true;
  friend bool operator==(const NumberFormat&, const NumberFormat&) = default;
};

// What identifies the state of a plugin folder on disk, so a change is noticed without reading every file.
struct PluginFingerprint {
  uint64_t file_count = 0;
  uint64_t total_bytes = 0;
  int64_t newest_write = std::numeric_limits<int64_t>::min();
  friend bool operator==(const PluginFingerprint&, const PluginFingerprint&) = default;
};

// Who left work for later: the plugin, the start it was made under and the model it touches.
struct PluginOrigin {
  std::string plugin_id;
  uint64_t generation = 0;
  uint64_t serial = 0;
  friend bool operator==(const PluginOrigin&, const PluginOrigin&) = default;
};

// A camera move a plugin asked for; a duration of 0 moves at once.
struct CameraRequest {
  camera::Camera camera;
  int64_t duration_ms = 0;
  PluginOrigin origin;
};

// A selected item of a plugin's viewport drawing: plugin id and item id.
using SelectedItem = std::pair<std::string, std::string>;

// A plugin's wish to make one of its tools (or, with an empty id, the default tool) the active one.
struct ToolRequest {
  std::string tool_id;
  PluginOrigin origin;
};

// One kind of file a dialog offers: its name and its extensions, lower case without the dot.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// A file dialog a plugin asked for, waiting to be shown.
struct PluginFileDialog {
  std::string plugin_id;
  // Counts from 1 within one start of the plugin.
  uint64_t request_id = 0;
  bool save = false;
  std::string title;
  std::vector<FileFilter> filters;
  std::string suggested_name;
  uint64_t generation = 0;
  // The model the asking code ran on.
  uint64_t model_serial = 0;
};

// A plugin's grant on one file of the user; the path is never shown to the plugin.
struct ChosenFile {
  std::filesystem::path path;
  bool writable = false;
  // Using a grant from a dialog needs the "files.dialog" permission at the time of use.
  bool from_dialog = false;
};

// An importer or exporter a running plugin registered.
struct PluginFileFormat {
  // Importers and exporters have separate id spaces.
  std::string id;
  std::string name;
  // Lower case, without the dot.
  std::vector<std::string> extensions;
  bool exporter = false;
  friend bool operator==(const PluginFileFormat&, const PluginFileFormat&) = default;
};

// Relative path ("/" separated) to contents: a built-in plugin's files, or an installed one's verified copy.
using PluginFiles = std::map<std::string, std::string, std::less<>>;

struct PluginStatus {
  // When plugin.json could not be read, id and name are the folder's name and the rest is empty.
  PluginManifest manifest;
  // For a built-in plugin the virtual folder "quarvel-plugins/<id>".
  std::filesystem::path folder;
  bool built_in = false;
  bool enabled = true;
  // Why the plugin is not running.
  std::optional<std::string> error;
  std::vector<PluginCommand> commands;
  // Raised by one at each start; 0 when it never started.
  uint64_t generation = 0;
  // The permissions in force.
  PluginPermissions granted;
  // In registration order, importers and exporters together; emptied when the plugin stops.
  std::vector<PluginFileFormat> file_formats;
  // In declaration order; emptied when the plugin stops.
  std::vector<PluginSurface> surfaces;
  // Empty for built-in plugins and folders that do not read as a package.
  std::string package_digest;
  bool install_recorded = false;
  // Filled only in the copies Statuses returns.
  int32_t catalog_verdict = 0;
};

// Everything that lives only while the plugin runs; reset whenever it stops.
struct PluginRuntime {
  std::set<std::string, std::less<>> listening;
  // Change events not yet handed over, waiting for a frame in which the budget admits the plugin.
  std::vector<std::string> pending_events;
  bool outstanding = false;
  // Steady-clock nanoseconds at which the plugin's earliest timer is due.
  std::optional<int64_t> timer_due;
  // The plugin's images by id; shared and never changed, so a view may keep drawing one after it is disposed of.
  std::map<std::string, std::shared_ptr<const image::ImageBitmap>, std::less<>> images;
  // Raised whenever an image is made or disposed of.
  uint64_t image_revision = 0;
  // The files the user chose for the plugin, by handle ("1", "2", ...); a handle is never reused within a start.
  std::map<std::string, ChosenFile, std::less<>> chosen_files;
  uint64_t chosen_file_serial = 0;
  // The plugin has overlays, snap providers or pickable items.
  bool viewport_hooks = false;
  // Steady-clock nanoseconds before which a surface whose draw failed is not drawn again without changes.
  std::map<std::string, int64_t, std::less<>> failed_surfaces;
  // The widget JSON of each surface's last accepted draw: the same text again is not parsed again.
  std::map<std::string, std::string, std::less<>> last_widget_json;
  // The last viewport drawing that read well, and the text it was read from.
  std::optional<plugincontract::PluginViewportEntry> cached_drawing;
  std::string cached_drawing_text;
  std::unique_ptr<NativeContext> context;
  // Last, so the engine goes before the context its natives point at.
  std::unique_ptr<scripting::Engine> engine;

  PluginRuntime();
  PluginRuntime(PluginRuntime&&) noexcept;
  PluginRuntime& operator=(PluginRuntime&&) noexcept;
  ~PluginRuntime();
};

struct PluginRecord : PluginStatus {
  std::filesystem::path entry_path;
  std::string entry_source;
  PluginRuntime runtime;
  std::optional<extensions::PluginSettings> settings;
  // Set when a timer run was stopped at its limit; kept across the restart that follows, cleared at other starts.
  bool timers_off = false;
  // Surfaces whose draw was stopped at its limit; kept like timers_off, and cleared by reopening the surface.
  std::set<std::string, std::less<>> stopped_surfaces;
  // Set when its overlays failed or drew too much; kept and cleared like timers_off.
  bool viewport_off = false;
  PluginFingerprint fingerprint;
  // Once the record has held a manifest, its id may not change.
  bool manifest_loaded = false;
  PluginFiles files;

  const PluginStatus& Status() const { return *this; }
  bool IsRunning() const { return runtime.engine != nullptr; }
};

}  // namespace plugins
