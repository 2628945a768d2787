// A plugin's drawing in the viewport: shapes over the model, snap targets and pickable items.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "application/plugincontract/PluginToolRecords.h"

namespace plugincontract {

// The drawing, or "A plugin's overlay drawing is not a JSON object", or "Malformed plugin overlay drawing: " and
// what is wrong. Other members (such as the errors the host reads itself) are ignored. Never throws for bad input.
[[nodiscard]] std::expected<PluginViewport, std::string> ParseOverlayDrawing(std::string_view text);

}  // namespace plugincontract
