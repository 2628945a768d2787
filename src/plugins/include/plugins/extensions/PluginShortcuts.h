// The keyboard shortcuts plugins give their commands and tools, and who keeps a chord two of them ask for.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/host/PluginCommand.h"

namespace plugins {

// The normal form: "Ctrl+", "Alt+", "Shift+" for the modifiers held, in that order, then an upper-case letter, a
// digit or F1 to F12; a letter or digit needs Ctrl or Alt. Names are accepted in any letter case; no white space.
[[nodiscard]] std::expected<std::string, std::string> NormalizeShortcut(std::string_view text);

}  // namespace plugins

namespace extensions {

// One plugin's contributions, commands and tools alike, in registration order.
struct ShortcutClaims {
  std::string_view plugin_name;
  std::span<plugins::PluginCommand> contributions;
};

// The program's default chords come first, then the plugins in the order given and each plugin's contributions in
// order: a shortcut already taken is cleared, leaving the contribution without a chord, with one message each.
[[nodiscard]] std::vector<std::string> ResolveShortcutClashes(std::span<const ShortcutClaims> plugins);

}  // namespace extensions
