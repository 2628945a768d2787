// The JSON form of a permission set, shared by plugin.json and the state file.
#pragma once

#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "plugins/host/PluginPermissions.h"

namespace plugins {

// Reads the member "permissions" of `object`; no member asks for nothing. Never throws for bad input.
[[nodiscard]] std::expected<PluginPermissions, std::string> ParsePluginPermissions(const nlohmann::json& object);

// "files.dialog" and "files.pluginData" only when set, "network" only when not empty; an empty set is {}.
[[nodiscard]] nlohmann::json PluginPermissionsToJson(const PluginPermissions& permissions);

}  // namespace plugins
