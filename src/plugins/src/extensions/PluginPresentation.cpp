// What the interface shows of a plugin, and the file dialog filter of a plugin format.
#include <algorithm>
#include <string>
#include <vector>

#include "plugins/extensions/PluginCoordinator.h"
#include "plugins/host/PluginPermissions.h"

namespace extensions {

// Builds one filter entry: the name "Mesh, {old}" with the extensions obj and stl gives `Mesh
// old{.obj,.stl}`. Extensions are expected without their dot, which is added here.
std::string BuildFormatFilter(std::string name, const std::vector<std::string>& extensions) {
  // Commas and braces are the filter's own separators, so one left in a name would split the entry
  // in the wrong place.
  std::erase_if(name, [](char c) { return c == ',' || c == '{' || c == '}'; });
  std::string filter = std::move(name);
  filter += '{';
  for (size_t i = 0; i < extensions.size(); ++i) {
    filter += i == 0 ? "." : ",.";
    filter += extensions[i];
  }
  filter += '}';
  return filter;
}

// Copies everything the interface needs out of the status, so the result stays valid after the
// status is gone.
PluginPresentation MakePluginPresentation(const plugins::PluginStatus& status) {
  const plugins::PluginManifest& manifest = status.manifest;
  // An absent error becomes an empty string. A catalog verdict outside 1 to 3 becomes 0, so the
  // interface has only the values 0 to 3 to handle.
  PluginPresentation presentation{
      .id = manifest.id,
      .name = manifest.name,
      .version = manifest.version,
      .description = manifest.description,
      .author = manifest.author,
      .built_in = status.built_in,
      .enabled = status.enabled,
      .error = status.error.value_or(""),
      .digest = status.package_digest,
      .catalog_verdict = status.catalog_verdict >= 1 && status.catalog_verdict <= 3 ? status.catalog_verdict : 0};
  // `selection_only` is set by the exact text "selection"; any other `when` value leaves it false.
  for (const plugins::PluginCommand& command : status.commands) {
    presentation.commands.push_back({.id = command.id,
                                     .title = command.title,
                                     .tip = command.tip,
                                     .selection_only = command.when == "selection",
                                     .context_menu = command.context_menu,
                                     .shortcut = command.shortcut,
                                     .enabled = command.enabled,
                                     .checked = command.checked,
                                     .icon = command.icon,
                                     .toolbar = command.toolbar});
  }
  for (const plugins::PluginFileFormat& format : status.file_formats) {
    presentation.file_formats.push_back(
        {.id = format.id, .name = format.name, .extensions = format.extensions, .exports = format.exporter});
  }
  // One line per single permission asked for, each with the first line of what it allows.
  for (const plugins::PluginPermissions& single : plugins::SplitPluginPermissions(manifest.permissions)) {
    // A permission without a description still gets a row, with empty text, so none that the
    // manifest asks for goes unlisted.
    std::vector<std::string> lines = plugins::DescribePluginPermissions(single);
    std::string text = lines.empty() ? std::string() : std::move(lines.front());
    // The grant is tested against each single permission, so a plugin granted two of three shows
    // two rows as granted and one as not.
    presentation.permissions.push_back({.text = std::move(text), .granted = status.granted.Covers(single)});
  }
  return presentation;
}

}  // namespace extensions
