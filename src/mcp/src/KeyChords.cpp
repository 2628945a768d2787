// Modifier names and the key tool's chords, and the key tool's parser.
#include "mcp/KeyChords.h"

#include <algorithm>

#include "detail/NameTables.h"
#include "foundation/text/AsciiCase.h"

namespace mcp {
namespace {

// "shift, control (ctrl), alt (option) or super (command, cmd, meta)", from the alias table.
std::string ModifierHint() {
  // Needs a table in which each canonical name comes before its aliases: an alias is added to the
  // last entry, which must already exist.
  std::vector<std::string> entries;
  for (const auto& [name, canonical] : kModifierAliases) {
    if (name == canonical) {
      entries.emplace_back(name);
    } else {
      std::string& entry = entries.back();
      // The first alias opens the bracket and later ones follow a comma; the joining loop below
      // closes it.
      entry += entry.contains('(') ? ", " : " (";
      entry += name;
    }
  }
  std::string hint;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].contains('(')) entries[i] += ')';
    if (i > 0) hint += i + 1 == entries.size() ? " or " : ", ";
    hint += entries[i];
  }
  return hint;
}

}  // namespace

// Matches without regard to ASCII case. An unknown name gives an empty string, which ParseKey
// takes as its sign to reject a chord.
std::string CanonicalModifier(std::string_view name) {
  const std::string lowered = AsciiLower(name);
  for (const auto& [alias, canonical] : kModifierAliases) {
    if (alias == lowered) return std::string(canonical);
  }
  return {};
}

// Keeps the client's order and any repeats; ParseKey sorts and removes them once the chord's own
// modifiers have been added.
std::vector<std::string> ReadModifiers(const ToolArguments& arguments) {
  std::vector<std::string> modifiers;
  for (const nlohmann::json& name : arguments.Value("modifiers")) {
    modifiers.push_back(CanonicalModifier(name.get<std::string>()));
  }
  return modifiers;
}

// Reads the action, the modifier list and the key, then splits a chord: "ctrl+shift+a" gives the
// key "a" and adds control and shift to the listed modifiers. On an error the request may already
// be partly filled, so it must not be used.
std::expected<void, std::string> ParseKey(const ToolArguments& arguments, ToolRequest& request) {
  const std::string key = arguments.Value("key").get<std::string>();
  const auto action = detail::LookUpName(detail::kKeyActions, arguments.Value("state"), "state");
  if (!action) return std::unexpected(action.error());
  request.key_action = *action;
  request.modifiers = ReadModifiers(arguments);
  request.key = key;

  // A single character, "+" included, is the key itself and skips the split.
  if (key.size() >= 2 && key.contains('+')) {
    // A final "++" names the plus key after the modifiers.
    const bool plus_key = key.ends_with("++");
    // Dropping one plus turns "ctrl++" into "ctrl+", so the loop still finds the separator after
    // "ctrl". For "++" only "+" is left, the loop finds no separator, and the key is plus without
    // modifiers.
    const std::string_view work = std::string_view(key).substr(0, plus_key ? key.size() - 1 : key.size());
    size_t segment_start = 0;
    // A "+" in first place is never a separator.
    for (size_t plus = work.find('+', 1); plus != std::string_view::npos; plus = work.find('+', segment_start)) {
      // An empty segment, as between the pluses of "ctrl++a", is no modifier and ends in the error
      // below.
      const std::string_view segment = work.substr(segment_start, plus - segment_start);
      std::string canonical = CanonicalModifier(segment);
      if (canonical.empty()) {
        return std::unexpected("`" + std::string(segment) + "` in `" + key + "` is not a modifier; use " +
                               ModifierHint());
      }
      request.modifiers.push_back(std::move(canonical));
      segment_start = plus + 1;
    }
    if (plus_key) {
      request.key = "+";
    } else {
      request.key = std::string(work.substr(segment_start));
      // Reached by a chord such as "ctrl+", where nothing follows the last separator.
      if (request.key.empty()) return std::unexpected("`" + key + "` names no key after its modifiers");
    }
  }
  // unique drops only neighbouring repeats, so the sort must come first. "ctrl+control+a" ends
  // with a single control.
  std::ranges::sort(request.modifiers);
  const auto repeats = std::ranges::unique(request.modifiers);
  request.modifiers.erase(repeats.begin(), repeats.end());
  return {};
}

}  // namespace mcp
