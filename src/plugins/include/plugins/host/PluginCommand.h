// One command or tool a plugin registered.
#pragma once

#include <optional>
#include <string>

namespace plugins {

struct PluginCommand {
  std::string id;
  std::string title;
  std::string tip;
  std::string when = "always";  // "always" or "selection"
  std::string shortcut;         // normal form (see NormalizeShortcut), empty for none
  std::string icon_path;
  // The icon file's SVG text, empty for none.
  std::string icon;
  bool context_menu = false;
  bool stateful = false;
  bool checkable = false;
  bool toolbar = false;
  bool tool = false;
  bool snap = false;
  bool enabled = true;
  // Engaged exactly for a checkable command.
  std::optional<bool> checked;

  friend bool operator==(const PluginCommand&, const PluginCommand&) = default;
};

}  // namespace plugins
