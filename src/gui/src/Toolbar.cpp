// The tool bar: tool buttons in groups, the overflow popup, the active tool's name and the logo mark.
#include "detail/Toolbar.h"

#include <imgui.h>

#include <algorithm>
#include <utility>

#include "application/commands/PluginCommands.h"
#include "application/commands/ShortcutText.h"
#include "application/commands/ToolCommands.h"
#include "application/presentation/PresentationState.h"
#include "detail/DockLayout.h"
#include "gui/IconAtlas.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

constexpr float kButtonSpacing = 4.0f;
// Below this width only the "More tools" button is left.
constexpr float kOverflowWidth = 112.0f;
// Free width, before scaling, that must remain to the right of the last item for the active tool's
// name to be shown.
constexpr float kActiveToolRoom = 180.0f;
constexpr float kLogoRoom = 55.762756f;
// Serves as the popup's identifier as well as the tooltip. Opening, testing and drawing the popup
// must all use this same string.
constexpr char kMoreTools[] = "More tools";

// Runs the command by its id against the current presentation, so the click does not depend on the
// enabled flag copied into the entry.
void RunEntry(const ToolbarEntry& entry, const application::PresentationState& presentation,
              const application::CommandRegistry& registry, std::vector<application::Action>& actions) {
  // A command that cannot run now does nothing.
  (void)registry.Run(entry.command_id, presentation, actions);
}

// An empty icon name marks a built-in tool, whose icon comes from the lookup by kind; the lookup
// itself may be unset. Other entries bring their own SVG text, which has to be registered before
// the texture can be asked for.
std::optional<ImTextureID> EntryIcon(const ToolbarEntry& entry, const ToolIconLookup& icons) {
  if (entry.icon_name.empty()) return icons ? icons(entry.kind) : std::nullopt;
  IconAtlas* atlas = ActiveIconAtlas();
  // Registering unchanged text again costs nothing; a text that does not parse leaves the stand-in.
  if (atlas == nullptr || !atlas->RegisterIcon(entry.icon_name, entry.icon_svg)) return std::nullopt;
  return IconTexture(entry.icon_name, theme::Scaled(kIconButtonIconSize));
}

// Texts are passed through "%s" or drawn unformatted, so a percent sign in a label or a reason is
// not read as a format.
void EntryTooltip(const ToolbarEntry& entry) {
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(entry.label.c_str());
  if (!entry.shortcut.empty()) {
    ImGui::SameLine(0.0f, theme::Scaled(16.0f));
    ImGui::TextColored(theme::GetColorVec4(theme::Role::kAccent), "%s", entry.shortcut.c_str());
  }
  if (!entry.reason.empty())
    ImGui::TextColored(theme::GetColorVec4(theme::Role::kTextMuted), "%s", entry.reason.c_str());
  ImGui::EndTooltip();
}

void GroupSeparator() {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float s = theme::ContentScale();
  ImGui::GetWindowDrawList()->AddLine({at.x + 8 * s, at.y + 8 * s}, {at.x + 8 * s, at.y + 32 * s},
                                      theme::GetColorU32(theme::Role::kSeparator), s);
  // Lines on the draw list take no space in the layout, so the dummy item reserves 16 x 40 for the
  // separator. The line sits at its middle, x = 8, and runs from 8 to 32.
  ImGui::Dummy(theme::Scaled(ImVec2{16, 40}));
  ImGui::SameLine(0.0f, theme::Scaled(kButtonSpacing));
}

// Receives the first entry that did not fit and all those after it. The button is highlighted if
// one of them is selected, so an active tool stays noticeable while its own button is hidden.
void OverflowButton(std::span<const ToolbarEntry> rest, const application::PresentationState& presentation,
                    const application::CommandRegistry& registry, std::vector<application::Action>& actions) {
  const bool highlighted = std::ranges::any_of(rest, &ToolbarEntry::selected);
  if (highlighted) {
    ImGui::PushStyleColor(ImGuiCol_Button, theme::GetColorVec4(theme::Role::kToolButton));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, theme::GetColorVec4(theme::Role::kToolButtonHovered));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, theme::GetColorVec4(theme::Role::kControlPressed));
  }
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  if (ImGui::Button("##more", theme::Scaled(ImVec2{40, 40}))) ImGui::OpenPopup(kMoreTools);
  ImGui::PopStyleVar();
  // Must use the same condition and count as the pushes above, or ImGui's colour stack becomes
  // unbalanced.
  if (highlighted) ImGui::PopStyleColor(3);
  // Hover state and rectangle belong to the last submitted item, so they are read right after the
  // button.
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 corner = ImGui::GetItemRectMin();
  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  const theme::Role tint =
      highlighted ? theme::Role::kToolIconSelected
                  : ((hovered || ImGui::IsPopupOpen(kMoreTools)) ? theme::Role::kText : theme::Role::kTextMuted);
  const float s = theme::ContentScale();
  // The button has no visible label, so its icon is drawn over it: 20 units wide at an offset of
  // 10, which centres it in the 40-unit button.
  DrawIcon(draw_list, "more", {corner.x + 10 * s, corner.y + 10 * s}, 20.0f * s, theme::GetColorU32(tint));
  if (highlighted) {
    // A bar 12 units wide and 2 high, centred near the lower edge of the button.
    draw_list.AddRectFilled({corner.x + 14 * s, corner.y + 35 * s}, {corner.x + 26 * s, corner.y + 37 * s},
                            theme::GetColorU32(theme::Role::kAccent), s);
  }
  if (hovered) ImGui::SetTooltip("%s", kMoreTools);
  // EndPopup may be called only when BeginPopup returned true, hence the early return.
  if (!ImGui::BeginPopup(kMoreTools)) return;
  for (size_t index = 0; index < rest.size(); ++index) {
    const ToolbarEntry& entry = rest[index];
    // The index keeps menu items with equal labels apart.
    ImGui::PushID(static_cast<int>(index));
    if (ImGui::MenuItem(entry.label.c_str(), entry.shortcut.c_str(), entry.selected, entry.enabled)) {
      RunEntry(entry, presentation, registry, actions);
    }
    ImGui::PopID();
  }
  ImGui::EndPopup();
}

// Must follow the buttons directly, because it measures the free room from the last item's right
// edge. It shows nothing if no tool is selected.
void ActiveToolLabel(const application::PresentationState& presentation) {
  const auto active = std::ranges::find_if(presentation.tool_entries, &application::ToolEntryPresentation::selected);
  if (active == presentation.tool_entries.end()) return;
  // The content edge is relative to the window and the item edge is in screen coordinates, so the
  // window position is subtracted from the latter. At scale 1, with the content ending at 1000 and
  // the last button at 850, the 150 left are not more than 180 and the name is dropped.
  if (ImGui::GetWindowContentRegionMax().x - (ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x) <=
      theme::Scaled(kActiveToolRoom)) {
    return;
  }
  ImGui::SameLine(0.0f, theme::Scaled(20.0f));
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(theme::GetColorVec4(theme::Role::kText), "%s", active->label.c_str());
  if (!active->shortcut.empty()) {
    ImGui::SameLine();
    ImGui::TextColored(theme::GetColorVec4(theme::Role::kTextMuted), "%s",
                       application::DisplayShortcut(active->shortcut).c_str());
  }
}

// Called after the active tool's name, so that the last item's edge includes the name when it was
// drawn. The logo is left out if it would not fit beside that item.
void LogoAtRight() {
  const float content_right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  const float s = theme::ContentScale();
  if (content_right - ImGui::GetItemRectMax().x <= kLogoRoom * s) return;
  // The mark is anchored to the content's right edge and the window's top. At scale 1 its origin
  // lies about 27.8 left of that edge and 14.1 below the top.
  const ImVec2 origin = {content_right - (23.762758f + 4.0434012f) * s,
                         ImGui::GetWindowPos().y + (18.0f - 3.9189887f) * s};
  DrawLogoMark(*ImGui::GetWindowDrawList(), origin, 0.06220617f * s);
}

}  // namespace

// Copies the command's state as it is for this presentation, so the entry goes stale when the
// presentation changes. An unknown id gives nothing. Group start, tool kind and icon are left for
// the caller to fill in.
std::optional<ToolbarEntry> MakeToolbarEntry(const application::CommandRegistry& registry,
                                             const application::PresentationState& presentation,
                                             std::string_view command_id) {
  const application::Command* command = registry.Find(command_id);
  if (command == nullptr) return std::nullopt;
  const application::CommandState state = command->describe(presentation);
  return ToolbarEntry{.label = state.title,
                      .shortcut = application::DisplayShortcut(state.shortcut),
                      .reason = state.detail,
                      .selected = state.checked.value_or(false),
                      .enabled = state.enabled,
                      .command_id = std::string(command_id)};
}

std::vector<ToolbarEntry> BuildToolbarEntries(const application::PresentationState& presentation,
                                              const application::CommandRegistry& registry) {
  const std::vector<std::string> ids = application::ToolCommandIds(presentation);
  std::vector<ToolbarEntry> entries;
  // Ids and tool entries are matched by position, and the loop stops at the shorter list. A
  // skipped command does not shift the later pairs, since both lists use the same index.
  for (size_t index = 0; index < ids.size() && index < presentation.tool_entries.size(); ++index) {
    std::optional<ToolbarEntry> entry = MakeToolbarEntry(registry, presentation, ids[index]);
    if (!entry) continue;
    entry->group_start = presentation.tool_entries[index].group_start;
    entry->kind = presentation.tool_entries[index].kind;
    entries.push_back(std::move(*entry));
  }
  // Then the plugin commands that ask for a button and have an icon; each plugin starts a group.
  for (const extensions::PluginPresentation& plugin : presentation.plugins) {
    bool first = true;
    for (const extensions::PluginCommandPresentation& command : plugin.commands) {
      if (!command.toolbar || command.icon.empty()) continue;
      std::optional<ToolbarEntry> entry =
          MakeToolbarEntry(registry, presentation, application::PluginCommandId(plugin.id, command.id));
      if (!entry) continue;
      // The flag is used up only by a command that really gets a button. If a plugin's first
      // command asks for none and its second does, the second one starts the group.
      entry->group_start = std::exchange(first, false);
      // Including the plugin's id keeps equal command ids of different plugins from sharing one
      // atlas name. The filled name also tells EntryIcon to use the entry's own SVG text.
      entry->icon_name = "plugin/" + plugin.id + "/" + command.id;
      entry->icon_svg = command.icon;
      entries.push_back(std::move(*entry));
    }
  }
  return entries;
}

// Rebuilds the entries in every frame and appends the actions of clicked commands to `actions`.
// Buttons are placed from left to right until the room runs out; the remaining entries go into the
// popup.
void DrawToolbar(const application::PresentationState& presentation, const application::CommandRegistry& registry,
                 const ToolIconLookup& icons, std::vector<application::Action>& actions) {
  const ImGuiViewport& viewport = *ImGui::GetMainViewport();
  // The frame height depends on the frame padding, so it is read before the tool bar pushes its
  // own padding below. It moves the bar down by the height of one menu row.
  ImGui::SetNextWindowPos({viewport.Pos.x, viewport.Pos.y + ImGui::GetFrameHeight()});
  const float height = theme::Scaled(kToolBarHeight);
  ImGui::SetNextWindowSize({viewport.Size.x, height});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, theme::Scaled(ImVec2{16, 10}));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, theme::Scaled(ImVec2{8, 8}));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, theme::Scaled(7.0f));
  ImGui::PushStyleColor(ImGuiCol_Button, theme::GetColorVec4(theme::Role::kWindow));
  constexpr ImGuiWindowFlags kFlags =
      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav;
  if (ImGui::Begin("Tool bar", nullptr, kFlags)) {
    const ImVec2 window_pos = ImGui::GetWindowPos();
    ImGui::GetWindowDrawList()->AddLine({window_pos.x, window_pos.y + height - 1},
                                        {window_pos.x + ImGui::GetWindowWidth(), window_pos.y + height - 1},
                                        theme::GetColorU32(theme::Role::kSeparator));
    const std::vector<ToolbarEntry> entries = BuildToolbarEntries(presentation, registry);
    for (size_t index = 0; index < entries.size(); ++index) {
      const ToolbarEntry& entry = entries[index];
      if (index > 0) ImGui::SameLine(0.0f, theme::Scaled(kButtonSpacing));
      // Tested before the group separator is drawn, so no separator is left standing in front of
      // the overflow button. At scale 1, if 110 units remain at index 9, entry 9 and all later
      // ones move into the popup.
      if (ImGui::GetContentRegionAvail().x < theme::Scaled(kOverflowWidth)) {
        OverflowButton(std::span(entries).subspan(index), presentation, registry, actions);
        break;
      }
      if (index > 0 && entry.group_start) GroupSeparator();
      // All buttons share the label "##tool", so the index is what gives each its own ImGui id.
      ImGui::PushID(static_cast<int>(index));
      const bool clicked = IconButton("##tool", EntryIcon(entry, icons), entry.selected, entry.enabled);
      // ImGui normally reports a disabled item as not hovered. The flag lets the tooltip appear
      // there too, where it can show the reason text.
      if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) EntryTooltip(entry);
      if (clicked) RunEntry(entry, presentation, registry, actions);
      ImGui::PopID();
    }
    ActiveToolLabel(presentation);
    LogoAtRight();
  }
  // ImGui requires End even when Begin returned false, so it stays outside the block. The pops
  // below must match the one colour and six style variables pushed above.
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(6);
}

}  // namespace gui::detail
