// The widget tree a plugin's draw returns, and the user's changes on their way back to the plugin.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "application/extensions/WidgetChange.h"

namespace plugincontract {

// Widgets and tree items nest at most this deep; a top-level widget has depth 0.
inline constexpr int kMaxWidgetDepth = 64;

// The top-level widgets in array order, or the message for the first fault: "The widget list is not a JSON array"
// or "Malformed widget: " and what is wrong. Never throws for bad input; images are left empty.
[[nodiscard]] std::expected<PluginWidgetList, std::string> ParseWidgetList(std::string_view text);

// One compact JSON object with a member per changed widget key; a later change of a key replaces an earlier one and
// the edit group is not written. No changes give "{}". Text that is not UTF-8 is written with U+FFFD in its place.
[[nodiscard]] std::string WidgetInputsToJson(std::span<const extensions::WidgetChange> changes);

}  // namespace plugincontract
