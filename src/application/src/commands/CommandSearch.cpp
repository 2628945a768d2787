// Listing a registry's commands as plain text with their shortcuts, whole or filtered by a query.
#include "application/commands/CommandSearch.h"

#include <fmt/format.h>

#include "application/commands/CommandLabel.h"
#include "application/commands/ShortcutText.h"
#include "foundation/text/AsciiCase.h"

namespace application {
namespace {

// The default shortcut wins over the user's own, which wins over the text the command supplies itself.
std::string ShortcutPart(const Command& command, const CommandState& state, const CustomShortcuts& custom_shortcuts) {
  // Each part brings its own leading comma, so a command without a shortcut shows just its
  // category in the brackets.
  if (command.default_shortcut) return ", " + DefaultShortcutText(*command.default_shortcut);
  if (auto custom = custom_shortcuts.find(command.id); custom != custom_shortcuts.end()) {
    return ", " + DisplayShortcut(custom->second);
  }
  if (!state.shortcut.empty()) return ", " + DisplayShortcut(state.shortcut);
  return {};
}

// Builds one line such as "edit.hide: Hide (Edit, H) [off] - can't run now: Nothing is selected".
void AppendLine(std::string& listing, const Command& command, const CommandState& state,
                const CustomShortcuts& custom_shortcuts) {
  listing += fmt::format("{}: {} ({}", command.id, PlainLabel(state.title), command.category);
  listing += ShortcutPart(command, state, custom_shortcuts);
  listing += ")";
  // Commands without a checked state get no mark, which is different from being off.
  if (state.checked) listing += *state.checked ? " [on]" : " [off]";
  if (!state.enabled) listing += state.detail.empty() ? " - can't run now" : " - can't run now: " + state.detail;
  listing += "\n";
}

}  // namespace

// Commands appear in registration order, including those that can't run now. An empty query lists
// them all, since an empty string is found in every text.
std::string SearchCommands(const CommandRegistry& registry, const PresentationState& presentation,
                           std::string_view query, const CustomShortcuts& custom_shortcuts) {
  const std::string needle = AsciiLower(query);
  std::string listing;
  for (const Command& command : registry.Commands()) {
    CommandState state = command.describe(presentation);
    // The line breaks keep a query from matching across the end of one field and the start of the
    // next. Keywords and shortcuts take no part in the search.
    std::string haystack = AsciiLower(fmt::format("{}\n{}\n{}", command.id, PlainLabel(state.title), command.category));
    if (haystack.find(needle) == std::string::npos) continue;
    AppendLine(listing, command, state, custom_shortcuts);
  }
  // Also the answer for an empty registry. The query is quoted as typed, not in lower case.
  if (listing.empty()) return fmt::format("No command matches \"{}\".", query);
  return listing;
}

}  // namespace application
