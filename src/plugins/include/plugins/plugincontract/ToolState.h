// The texts a plugin tool exchanges with its script each frame: the queued events out, what the tool shows back.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "application/plugincontract/PluginToolRecords.h"

namespace plugincontract {

// One compact JSON array with an object per event, in queue order; no events give "[]". Text that is not UTF-8 is
// written with U+FFFD in its place.
[[nodiscard]] std::string ToolEventsToJson(std::span<const PluginToolEvent> events);

// The tool's state, or "A plugin tool's state is not a JSON object", or "Malformed plugin tool state: " and what is
// wrong. Never throws for bad input; images are left unresolved.
[[nodiscard]] std::expected<PluginToolState, std::string> ParseToolState(std::string_view text);

}  // namespace plugincontract
