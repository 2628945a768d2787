// Normalising plugin shortcuts and settling the chords two of them ask for.
#include "plugins/extensions/PluginShortcuts.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "application/commands/DefaultShortcuts.h"
#include "application/commands/ShortcutText.h"

namespace plugins {
namespace {

// An upper-case letter or digit, or F1 to F12.
bool IsShortcutKey(std::string_view key) {
  // Expects upper-case input, which `NormalizeShortcut` provides. The key's length picks the test:
  // one character for a letter or digit, two for F1 to F9, three for F10 to F12.
  if (key.size() == 1) return (key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9');
  if (key.size() == 2) return key[0] == 'F' && key[1] >= '1' && key[1] <= '9';
  return key.size() == 3 && key[0] == 'F' && key[1] == '1' && key[2] >= '0' && key[2] <= '2';
}

}  // namespace

// Accepts modifiers in any order and case and returns one fixed spelling: "shift+ctrl+k" becomes
// "Ctrl+Shift+K". `ResolveShortcutClashes` compares chords as text and depends on this.
std::expected<std::string, std::string> NormalizeShortcut(std::string_view text) {
  const auto refuse = [&] {
    return std::unexpected(fmt::format(
        "'{}' is not a shortcut: use Ctrl, Alt or Shift with a letter, digit or F1 to F12, such as \"Ctrl+Shift+K\"; "
        "letters and digits need Ctrl or Alt",
        text));
  };
  if (text.empty()) return refuse();
  bool ctrl = false, alt = false, shift = false;
  std::string key;
  // Running up to and including the end gives a trailing '+' an empty last part, so "Ctrl+" is
  // refused by the key test.
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('+', start), text.size());
    std::string part(text.substr(start, end - start));
    std::ranges::transform(part, part.begin(), [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    start = end + 1;
    bool* modifier = part == "CTRL" ? &ctrl : part == "ALT" ? &alt : part == "SHIFT" ? &shift : nullptr;
    if (modifier) {
      // Refuses a repeated modifier and one that follows the key, such as "K+Ctrl".
      if (*modifier || !key.empty()) return refuse();
      *modifier = true;
    } else {
      if (!key.empty() || !IsShortcutKey(part)) return refuse();
      key = std::move(part);
    }
  }
  // Function keys may stand alone or with Shift, but "Shift+K" is refused because it is ordinary
  // typing.
  if (key.empty() || (key.size() == 1 && !ctrl && !alt)) return refuse();
  return std::string(ctrl ? "Ctrl+" : "") + (alt ? "Alt+" : "") + (shift ? "Shift+" : "") + key;
}

}  // namespace plugins

namespace extensions {

// The first to claim a chord keeps it: the application's defaults, then the plugins in the order
// given. Each loser has its shortcut cleared and gets a message.
std::vector<std::string> ResolveShortcutClashes(std::span<const ShortcutClaims> plugins) {
  std::set<std::string, std::less<>> taken;
  for (const application::DefaultShortcut& row : application::DefaultShortcuts()) {
    taken.insert(application::FormatKeyChord(row.chord));
  }
  std::vector<std::string> messages;
  for (const ShortcutClaims& plugin : plugins) {
    for (plugins::PluginCommand& contribution : plugin.contributions) {
      // Without this, the second command with no shortcut would clash with the first over the
      // empty string.
      if (contribution.shortcut.empty()) continue;
      if (taken.insert(contribution.shortcut).second) continue;
      messages.push_back(fmt::format("{} can't use {} for {}: it is already taken", plugin.plugin_name,
                                     contribution.shortcut, contribution.title));
      // Written through the claim's view, so the caller's own command loses the shortcut although
      // the claims are passed as const.
      contribution.shortcut.clear();
    }
  }
  return messages;
}

}  // namespace extensions
