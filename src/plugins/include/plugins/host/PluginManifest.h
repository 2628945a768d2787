// A plugin's "plugin.json": what it is, which plugin API it was written for, its entry module, the permissions it
// asks for and the optional features it needs; and whether this program can run it.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/host/PluginPermissions.h"

namespace plugins {

// The one plugin API version this program runs.
inline constexpr int32_t kPluginApiVersion = 1;

// The optional features a plugin may name under "requires", in the order the host reports them.
inline constexpr std::array<std::string_view, 23> kPluginFeatures = {
    "viewport",       "images",        "files",         "fileFormats",        "network",         "faceEdgeData",
    "mergeVertices",  "edgeMaterials", "toolSelection", "propertiesWhen",     "previewBoxes",    "materialLookup",
    "formValidation", "listWidget",    "locale",        "numberFormat",       "tableActivation", "skpAttributes",
    "scenes",         "layers",        "sceneOrder",    "texturePositioning", "materialSurface"};

struct PluginManifest {
  std::string id;
  std::string name;
  std::string version;
  std::string description;
  std::string author;
  std::string license;
  int32_t api_version = 0;
  std::string entry = "index.js";  // relative to the plugin folder, kept as written
  PluginPermissions permissions;
  std::vector<std::string> requires_features;  // "requires", in file order, repeats kept

  friend bool operator==(const PluginManifest&, const PluginManifest&) = default;
};

// The manifest, or one sentence naming the first rule the text breaks. Pure; never throws.
[[nodiscard]] std::expected<PluginManifest, std::string> ParsePluginManifest(std::string_view text);

// A ".js" or ".mjs" file inside the plugin folder: after lexical normalisation ("/" and "\" both separate) neither
// absolute nor with a drive, not climbing out with "..".
[[nodiscard]] bool IsPluginEntryPath(std::string_view entry);

[[nodiscard]] bool IsKnownPluginFeature(std::string_view name);

// Nothing when the plugin can run with the features offered here, else the message for the user.
[[nodiscard]] std::optional<std::string> CheckPluginCompatibility(const PluginManifest& manifest,
                                                                  std::span<const std::string_view> offered);

}  // namespace plugins
