// What the interface shows of each plugin: its identity, switch and error, its commands, the permissions it asks for
// and which of them it holds, the file formats it reads or writes, and what the catalog says of it. Copied from the
// plugin host each time it may have changed; plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace extensions {

struct PluginCommandPresentation {
  std::string id;
  std::string title;
  std::string tip;
  bool selection_only = false;
  bool context_menu = false;
  std::string shortcut;
  bool enabled = true;
  // Engaged for a checkable command, and for a plugin tool (true while it is the active tool).
  std::optional<bool> checked;
  // The icon's SVG text, empty for none.
  std::string icon;
  bool toolbar = false;
  friend bool operator==(const PluginCommandPresentation&, const PluginCommandPresentation&) = default;
};

// One permission the plugin asks for, as the first line of its description.
struct PermissionLine {
  std::string text;
  bool granted = false;
  friend bool operator==(const PermissionLine&, const PermissionLine&) = default;
};

struct PluginFileFormatPresentation {
  std::string id;
  // Shown after "Import " or "Export ".
  std::string name;
  // Lower case, without the leading dot; never empty.
  std::vector<std::string> extensions;
  bool exports = false;
  friend bool operator==(const PluginFileFormatPresentation&, const PluginFileFormatPresentation&) = default;
};

struct PluginPresentation {
  std::string id;
  std::string name;
  std::string version;
  std::string description;
  std::string author;
  bool built_in = false;
  bool enabled = true;
  // Why the plugin does not run; empty when it loaded.
  std::string error;
  std::vector<PluginCommandPresentation> commands;
  std::vector<PermissionLine> permissions;
  std::vector<PluginFileFormatPresentation> file_formats;
  // SHA-256 of the installed package in lower-case hexadecimal; empty when there is none.
  std::string digest;
  // 1 reviewed, 2 community, 3 digest differs, 0 unlisted.
  int32_t catalog_verdict = 0;
  friend bool operator==(const PluginPresentation&, const PluginPresentation&) = default;
};

// A package waiting for the user to confirm its install.
struct InstallPrompt {
  std::string name;
  std::string version;
  std::string author;
  std::string description;
  // Every line describing the permissions it asks for, in order.
  std::vector<std::string> permissions;
  // SHA-256 of the package in lower-case hexadecimal.
  std::string digest;
  // As PluginPresentation::catalog_verdict.
  int32_t catalog_verdict = 0;
  // The version of the installed plugin with the same id, when there is one.
  std::optional<std::string> installed_version;
  // The same id and version were installed before with other files.
  bool digest_changed = false;
  friend bool operator==(const InstallPrompt&, const InstallPrompt&) = default;
};

// The catalog as the extensions window shows it.
struct PluginCatalogPresentation {
  std::string url;
  // Why the last fetch or reading failed; empty when it did not.
  std::string error;
  // Host and port of the catalog the verdicts come from; empty before a good answer.
  std::string host;
  friend bool operator==(const PluginCatalogPresentation&, const PluginCatalogPresentation&) = default;
};

}  // namespace extensions
