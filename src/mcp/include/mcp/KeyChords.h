// Modifier names and the key tool's chords such as ctrl+shift+z.
#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mcp/ToolArguments.h"
#include "mcp/ToolRequest.h"

namespace mcp {

// Each name a client may use and its canonical name; a canonical row comes before its aliases.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kModifierAliases = {{
    {"shift", "shift"},
    {"control", "control"},
    {"ctrl", "control"},
    {"alt", "alt"},
    {"option", "alt"},
    {"super", "super"},
    {"command", "super"},
    {"cmd", "super"},
    {"meta", "super"},
}};

// The canonical name of a modifier name in any letter case; empty when it names no modifier.
[[nodiscard]] std::string CanonicalModifier(std::string_view name);
// The canonical names of the "modifiers" argument, in order, repeats kept.
[[nodiscard]] std::vector<std::string> ReadModifiers(const ToolArguments& arguments);
// The key tool's parser: the key, its action and the modifiers of both the array and the chord, sorted, each once.
std::expected<void, std::string> ParseKey(const ToolArguments& arguments, ToolRequest& request);

}  // namespace mcp
