// Offering every listed tool as a registry command, with its id and keywords, kept in step with plugin tools.
#include "application/commands/ToolCommands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "application/commands/PluginCommands.h"
#include "application/presentation/PresentationState.h"
#include "foundation/text/AsciiCase.h"

namespace application {
namespace {

// Keeps the registry's tool and plugin commands equal to what the presentation lists. Tool ids are
// derived from labels, and a registered tool command stores its id alone, looking the entry up
// again whenever it is described or run. SyncToolAndPluginCommands first collects and adds the
// wanted ids, then removes the commands under the two prefixes that are no longer wanted. Commands
// under other prefixes are left alone.
constexpr std::string_view kToolPrefix = "tool.";
constexpr std::string_view kPluginPrefix = "plugin.";

struct ToolKeywords {
  std::string_view id;
  std::string_view keywords;
};

// The keys must match the ids MakeToolCommandId derives from the labels, so a tool whose label
// changes loses its keywords until its row is changed too. The lookup is linear and doesn't depend
// on the sorting.
constexpr std::array<ToolKeywords, 26> kToolKeywords{{
    {"tool.arc", "curve,bend"},
    {"tool.change_axes", "origin,ucs,coordinate system"},
    {"tool.circle", "round,disc"},
    {"tool.eraser", "erase,remove,delete"},
    {"tool.extrude", "pull,push,thicken,raise"},
    {"tool.flip", "mirror,reflect"},
    {"tool.freehand", "sketch,pencil,draw"},
    {"tool.line", "pencil,draw,edge"},
    {"tool.measure", "tape,dimension,distance,guide"},
    {"tool.move", "translate,copy"},
    {"tool.offset", "inset,outline,parallel"},
    {"tool.orbit", "rotate view,tumble"},
    {"tool.paint", "material,color,colour,texture,bucket"},
    {"tool.pan", "hand,scroll view"},
    {"tool.polygon", "hexagon,ngon"},
    {"tool.rectangle", "box,square"},
    {"tool.rotate", "turn,spin"},
    {"tool.scale", "resize,stretch,size"},
    {"tool.section_plane", "section,cut"},
    {"tool.select", "pick,pointer,arrow"},
    {"tool.split", "boolean,divide"},
    {"tool.subtract", "boolean,difference"},
    {"tool.sweep", "path,along,loft"},
    {"tool.text", "label,annotate,note"},
    {"tool.trim", "subtract,boolean,difference"},
    {"tool.union", "combine,boolean,merge"},
}};

// Plain ASCII ranges, independent of the locale. The bytes of a non-ASCII UTF-8 letter fail the
// test and so act as a gap in an id.
bool IsAsciiAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The tool entry whose command id is `id`.
const ToolEntryPresentation* FindToolEntry(const PresentationState& presentation, std::string_view id) {
  // ToolCommandIds yields one id per entry in the same order, so the position of an id is also the
  // index of its entry.
  const std::vector<std::string> ids = ToolCommandIds(presentation);
  const auto found = std::ranges::find(ids, id);
  return found == ids.end() ? nullptr : &presentation.tool_entries[found - ids.begin()];
}

}  // namespace

// Lowercases letters and digits and joins the runs between them with one underscore: "Section
// Plane" becomes "tool.section_plane". A gap at the end adds nothing, because the underscore is
// written only when another letter or digit follows.
std::string MakeToolCommandId(std::string_view label) {
  std::string id(kToolPrefix);
  bool gap = false;
  for (const char c : label) {
    if (!IsAsciiAlphanumeric(c)) {
      gap = true;
      continue;
    }
    // A gap before the first letter or digit is dropped.
    if (gap && id.size() > kToolPrefix.size()) id += '_';
    gap = false;
    id += AsciiLower(c);
  }
  return id;
}

std::vector<std::string> ToolCommandIds(const PresentationState& presentation) {
  std::vector<std::string> ids;
  ids.reserve(presentation.tool_entries.size());
  for (const ToolEntryPresentation& entry : presentation.tool_entries) {
    std::string id = MakeToolCommandId(entry.label);
    // The first entry with a label keeps the plain id, and a later one gets its kind as a suffix:
    // a second "Line" of kind 7 would become "tool.line.7". Ids therefore depend on the order of
    // the entries.
    if (std::ranges::find(ids, id) != ids.end()) {
      id += '.';
      id += std::to_string(static_cast<uint32_t>(entry.kind));
    }
    ids.push_back(std::move(id));
  }
  return ids;
}

std::string_view ToolCommandKeywords(std::string_view id) {
  // Needs an exact match, so an id with a kind suffix gets no keywords.
  const auto found = std::ranges::find(kToolKeywords, id, &ToolKeywords::id);
  return found == kToolKeywords.end() ? std::string_view() : found->keywords;
}

void AddToolCommand(CommandRegistry& registry, std::string id) {
  DescribeCommand describe = [id](const PresentationState& presentation) {
    const ToolEntryPresentation* entry = FindToolEntry(presentation, id);
    if (entry == nullptr) return CommandState{.title = id};
    return CommandState{
        .title = entry->label, .enabled = true, .checked = entry->selected, .shortcut = entry->shortcut};
  };
  RunCommand run = [id](const PresentationState& presentation, std::vector<Action>& actions) {
    if (const ToolEntryPresentation* entry = FindToolEntry(presentation, id)) {
      actions.push_back(SelectToolAction{.tool = entry->kind});
    }
  };
  // Has to come before the Command is built, since the id is moved away there.
  std::string keywords(ToolCommandKeywords(id));
  registry.Add(Command{.id = std::move(id),
                       .category = "Tools",
                       .keywords = std::move(keywords),
                       .describe = std::move(describe),
                       .run = std::move(run)});
}

void SyncToolAndPluginCommands(CommandRegistry& registry, const PresentationState& presentation) {
  std::vector<std::string> wanted = ToolCommandIds(presentation);
  for (const std::string& id : wanted) {
    // A command that is already registered stays as it is and keeps its place; its callbacks read
    // the current label and selection by themselves.
    if (registry.Find(id) == nullptr) AddToolCommand(registry, id);
  }
  for (const extensions::PluginPresentation& plugin : presentation.plugins) {
    // The ids of a disabled or failed plugin never reach the wanted list, so its commands are
    // removed at the end.
    if (!plugin.enabled || !plugin.error.empty()) continue;
    std::string category = PluginCommandCategory(plugin.name);
    for (const extensions::PluginCommandPresentation& command : plugin.commands) {
      std::string id = PluginCommandId(plugin.id, command.id);
      // A renamed plugin's commands move under the new name, at the end of the order.
      const Command* registered = registry.Find(id);
      if (registered != nullptr && registered->category != category) {
        // After the removal the old pointer must not be used; setting it to null also makes the
        // next line add the command again.
        registry.Remove(id);
        registered = nullptr;
      }
      if (registered == nullptr) AddPluginCommand(registry, id, category);
      wanted.push_back(std::move(id));
    }
  }
  // Ids are copied first and removed after the loop, because removing while walking the registry's
  // commands would change the list being iterated.
  std::vector<std::string> stale;
  for (const Command& command : registry.Commands()) {
    // The prefix test protects the built-in commands, whose ids start with "file.", "edit." or
    // "view." and are never in the wanted list.
    const bool synced = command.id.starts_with(kToolPrefix) || command.id.starts_with(kPluginPrefix);
    if (synced && std::ranges::find(wanted, command.id) == wanted.end()) stale.push_back(command.id);
  }
  for (const std::string& id : stale) registry.Remove(id);
}

}  // namespace application
