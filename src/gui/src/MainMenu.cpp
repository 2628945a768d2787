// The main menu: its tree built each frame from the presentation and the registry, and the bar drawing it.
#include "detail/MainMenu.h"

#include <imgui.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "application/commands/ToolCommands.h"
#include "application/presentation/PresentationState.h"
#include "detail/CombineSolidsEntries.h"
#include "detail/CustomShortcuts.h"
#include "detail/InformationWindows.h"
#include "detail/PluginMenuEntries.h"
#include "detail/SelectRelatedEntries.h"
#include "gui/InterfaceIcons.h"
#include "gui/PluginSurfaces.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Builds the whole menu tree as values each frame and then draws it in the main menu bar, with the
// document title, import notes, agent label and version beside it. Menu items come mostly from
// command ids looked up in the registry, so a menu lists ids and the command supplies title, state
// and action. Choosing an item mostly appends to the caller's action list, while preference
// toggles also write their value directly. When shortcuts or the palette need it, the same tree is
// also flattened into bound commands, with the tools added for that step only.
constexpr char kAgentLabel[] = "Agent has control";
// Six spaces leave room for the icon drawn over them.
constexpr char kImportNotesLabel[] = "      Import notes";
// In design pixels, scaled where used. It is the room reserved when deciding what fits in the bar,
// not a size given to the item.
constexpr float kImportNotesWidth = 132.0f;

// Carries what the menu functions share while one tree is built. It holds references only, so it
// must not outlive the call that made it. The registry pointer is used without a check and has to
// be set.
class MenuBuilder {
 public:
  MenuBuilder(const application::PresentationState& presentation, const MainMenuContext& context,
              std::vector<application::Action>& actions)
      : presentation_(presentation), context_(context), actions_(actions) {}

  // The registered commands among the ids, in order; a separator for each empty id.
  std::vector<MenuEntry> Commands(std::initializer_list<std::string_view> ids) const {
    std::vector<MenuEntry> entries;
    for (std::string_view id : ids) AddCommand(entries, id);
    return entries;
  }

  // An id that isn't registered adds nothing, so a menu may name commands that a given setup
  // lacks.
  void AddCommand(std::vector<MenuEntry>& entries, std::string_view id) const {
    if (id.empty()) {
      entries.push_back(MakeSeparator());
    } else if (const application::Command* command = context_.registry->Find(id)) {
      entries.push_back(MakeRegisteredCommand(*command, presentation_, actions_));
    }
  }

  const application::PresentationState& presentation_;
  const MainMenuContext& context_;
  // Being a reference, it can be handed on for writing even from the const methods above.
  std::vector<application::Action>& actions_;
};

// Disabled entries and submenus count as items. A list holding only separators counts as empty,
// which is what remains when none of a menu's ids are registered.
bool HasItem(const std::vector<MenuEntry>& entries) {
  return std::ranges::any_of(entries, [](const MenuEntry& entry) { return entry.kind != MenuEntry::Kind::kSeparator; });
}

// A submenu without any item is left out rather than shown empty.
void AddSubmenu(std::vector<MenuEntry>& entries, std::string label, bool enabled, std::vector<MenuEntry> children) {
  if (HasItem(children)) entries.push_back(MakeSubmenu(std::move(label), enabled, std::move(children)));
}

// Takes the second list by value and moves its entries out, so callers can pass a temporary
// without copying labels and actions.
void Append(std::vector<MenuEntry>& entries, std::vector<MenuEntry> more) {
  std::ranges::move(more, std::back_inserter(entries));
}

// Menu labels treat "##" as the start of an id, so each one in a scene name gets a space.
std::string SceneLabel(const std::string& name) {
  std::string label;
  label.reserve(name.size());
  for (const char c : name) {
    // The test looks at the label built so far, not at the name, so longer runs are split
    // throughout: "A##B" becomes "A# #B" and "###" becomes "# # #".
    if (c == '#' && !label.empty() && label.back() == '#') label += ' ';
    label += c;
  }
  return label;
}

std::vector<MenuEntry> SceneEntries(const application::PresentationState& presentation,
                                    std::vector<application::Action>& actions) {
  std::vector<MenuEntry> entries;
  for (uint64_t index = 0; index < presentation.scene_names.size(); ++index) {
    // The action copies the index but refers to the action list, so the list must outlive the
    // entry. The index is the scene's position in scene_names, which keeps two scenes with the
    // same name apart.
    entries.push_back(MakeCheckedMenuEntry(
        SceneLabel(presentation.scene_names[index]), presentation.current_scene == index, true,
        [&actions, index] { actions.emplace_back(application::ShowSceneAction{.scene = index}); }));
  }
  return entries;
}

// A check item over a preference the menu holds: choosing it inverts the value at once and sends the new one, so
// the item shows it in the next frame already.
template <typename SetAction>
void AddPreferenceToggle(std::vector<MenuEntry>& entries, std::string label, std::optional<bool>* value,
                         std::vector<application::Action>& actions) {
  // A null pointer and an empty optional both leave the item out, so the action below can
  // dereference both levels. The action keeps the pointer, and the value has to live as long as
  // the entry.
  if (value == nullptr || !value->has_value()) return;
  entries.push_back(MakeCheckedMenuEntry(std::move(label), **value, true, [value, &actions] {
    *value = !**value;
    actions.emplace_back(SetAction{**value});
  }));
}

// The options remove whole groups. With none of them set and no scripting, only the separator
// remains.
std::vector<MenuEntry> FileMenu(const MenuBuilder& menu) {
  const GuiOptions& options = menu.context_.options;
  std::vector<MenuEntry> entries;
  if (options.document_file_commands) {
    Append(entries, menu.Commands({"file.new", "file.open", "file.import"}));
    Append(entries, GetPluginFormatEntries(menu.presentation_, false, menu.actions_));
    Append(entries, menu.Commands({"file.save", "file.save_as"}));
    AddPreferenceToggle<application::SetRecoveryFilesAction>(entries, "Save Recovery Files",
                                                             menu.context_.recovery_files, menu.actions_);
  }
  // Added even if nothing precedes it; DrawMenuEntries drops a separator that has no entry before
  // it.
  entries.push_back(MakeSeparator());
  if (options.image_and_animation_export) {
    Append(entries, menu.Commands({"file.save_image", "file.export_animation"}));
  }
  if (options.document_file_commands) {
    menu.AddCommand(entries, "file.export_gltf");
    // The same call as in the import group above, with the flag turned round: false lists the
    // formats beside Import, true those beside the exports.
    Append(entries, GetPluginFormatEntries(menu.presentation_, true, menu.actions_));
  }
  if (menu.presentation_.scripting_available) menu.AddCommand(entries, "file.run_script");
  if (options.exit_command) menu.AddCommand(entries, "file.exit");
  return entries;
}

std::vector<MenuEntry> EditMenu(const MenuBuilder& menu) {
  const application::PresentationState& presentation = menu.presentation_;
  std::vector<MenuEntry> entries =
      menu.Commands({"edit.undo", "edit.redo", "", "edit.cut", "edit.copy", "edit.paste", "edit.paste_in_place",
                     "edit.text_3d.add", "edit.text_3d.edit", "", "edit.select_all", "edit.invert_selection"});
  // Made directly and not through AddSubmenu, so Select stays in its place, greyed out, when
  // nothing related can be selected. Combine Solids below is treated the same way.
  entries.push_back(MakeSubmenu("Select", HasSelectRelatedEntries(presentation),
                                GetSelectRelatedEntries(presentation, false, menu.actions_)));
  Append(entries, menu.Commands({"", "edit.hide"}));
  // The submenu's own enabled state comes on top of the state of each command in it: in a model
  // that can't be edited, Unhide doesn't open at all.
  AddSubmenu(entries, "Unhide", presentation.editable,
             menu.Commands({"edit.unhide.selected", "edit.unhide.last", "edit.unhide.all"}));
  Append(entries, menu.Commands({"edit.explode", "edit.make_unique", "edit.make_group", "edit.make_component",
                                 "edit.make_faces", "edit.divide"}));
  AddSubmenu(entries, "Intersect Faces", presentation.can_intersect,
             menu.Commands({"edit.intersect.model", "edit.intersect.selection", "edit.intersect.context"}));
  entries.push_back(
      MakeSubmenu("Combine Solids", presentation.editable, GetCombineSolidsEntries(presentation, menu.actions_, true)));
  Append(entries, menu.Commands({"edit.delete", "edit.delete_guides"}));
  return entries;
}

std::vector<MenuEntry> ViewMenu(const MenuBuilder& menu) {
  const application::PresentationState& presentation = menu.presentation_;
  std::vector<MenuEntry> entries;
  AddSubmenu(entries, "Environment", true,
             menu.Commands({"view.environment.studio", "view.environment.sky", "view.environment.plain", "",
                            "view.environment.backdrop_color"}));
  AddSubmenu(entries, "Shading", true, menu.Commands({"view.shading.standard", "view.shading.pbr"}));
  AddSubmenu(entries, "Face Style", true,
             menu.Commands({"view.face_style.shaded", "view.face_style.xray", "view.face_style.wireframe"}));
  AddSubmenu(entries, "Theme", true, menu.Commands({"view.theme.dark", "view.theme.light", "view.theme.system"}));
  Append(entries, menu.Commands({"", "view.zoom_extents", "view.zoom_selection"}));
  AddSubmenu(entries, "Standard Views", presentation.editable,
             menu.Commands({"view.standard.iso", "view.standard.top", "view.standard.bottom", "view.standard.front",
                            "view.standard.back", "view.standard.left", "view.standard.right"}));
  Append(entries, menu.Commands({"view.perspective", "view.parallel_projection"}));
  std::vector<MenuEntry> scenes = SceneEntries(presentation, menu.actions_);
  // The leading separator divides the scene names from the commands and isn't drawn when there are
  // no scenes. Play and Stop share one place, chosen by whether scenes are playing now.
  Append(scenes,
         menu.Commands({"", "view.scenes.add", presentation.scenes_playing ? "view.scenes.stop" : "view.scenes.play"}));
  AddSubmenu(entries, "Scenes", presentation.editable, std::move(scenes));
  Append(entries, menu.Commands({"", "view.hidden_geometry", "view.hidden_objects", "view.guides", "view.axes",
                                 "view.shadows", "", "view.section_planes", "view.section_cuts", "view.section_fill"}));
  return entries;
}

// The star marks unsaved changes, also for a document without a name: "Untitled model *".
std::string DocumentTitle(const application::PresentationState& presentation) {
  std::string title = presentation.document_name.empty() ? "Untitled model" : presentation.document_name;
  if (presentation.modified) title += " *";
  return title;
}

// The bar item that leads to the warnings of the last import, in the warning tone with its icon over the padding.
void DrawImportNotesItem(size_t notes, const MainMenuContext& context) {
  ImGui::SameLine();
  // The colour is popped right after the item, so the tooltip keeps its normal text colour.
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kWarning));
  const bool chosen = ImGui::MenuItem(kImportNotesLabel);
  ImGui::PopStyleColor();
  // The request callback is optional; without it the item still shows its tooltip, but a click
  // does nothing.
  if (chosen && context.request) context.request(MenuRequest::kDiagnostics);
  SetItemTooltip(std::to_string(notes) + (notes == 1 ? " import warning" : " import warnings") +
                 ". Click to read them in Diagnostics.");
  // The item's rectangle is known only after it was submitted, so the icon is placed last, over
  // the spaces at the start of the label. It is centred by height: in an item 20 high, an icon of
  // size 12 starts 4 below the top.
  const ImVec2 item = ImGui::GetItemRectMin();
  const float size = 0.9f * ImGui::GetFontSize();
  DrawInterfaceIcon(
      InterfaceIcon::kWarning,
      {item.x + ImGui::GetStyle().ItemSpacing.x * 0.5f, item.y + (ImGui::GetItemRectSize().y - size) * 0.5f}, size,
      theme::GetColorU32(theme::Role::kWarning));
}

}  // namespace

// The entries keep references to the presentation, the action list and the registry's commands, so
// all of these must outlive the returned menus. File, Edit and View are added unconditionally; the
// others go through AddSubmenu and disappear when they have no item.
std::vector<MenuEntry> BuildMainMenus(const application::PresentationState& presentation,
                                      const MainMenuContext& context, std::vector<application::Action>& actions) {
  const MenuBuilder menu(presentation, context, actions);
  std::vector<MenuEntry> menus;
  // File keeps its place even when every option hides its items.
  menus.push_back(MakeSubmenu("File", true, FileMenu(menu)));
  menus.push_back(MakeSubmenu("Edit", true, EditMenu(menu)));
  menus.push_back(MakeSubmenu("View", true, ViewMenu(menu)));
  std::vector<MenuEntry> window =
      menu.Commands({"window.model_settings", "window.diagnostics", "window.properties", "window.materials",
                     "window.outliner", "window.scenes", "window.layers", "window.sun", "window.soften_edges", ""});
  // The plugin panels stand between two separators. With no panels the two meet and are drawn as
  // one line.
  Append(window, GetPluginPanelEntries(presentation, actions));
  Append(window, menu.Commands({"", "window.keyboard_shortcuts", "window.reset_layout"}));
  AddSubmenu(menus, "Window", true, std::move(window));
  if (presentation.scripting_available) {
    AddSubmenu(menus, "Scripting", true,
               menu.Commands({"scripting.console", "scripting.editor", "", "scripting.widget_gallery"}));
  }
  // Plugins run in the scripting runtime: without it there are none to list.
  if (presentation.scripting_available) {
    std::vector<MenuEntry> extensions = GetPluginMenuEntries(presentation, *context.registry, actions);
    Append(extensions, menu.Commands({"", "extensions.manage"}));
    AddSubmenu(menus, "Extensions", true, std::move(extensions));
  }
  std::vector<MenuEntry> help = menu.Commands({"help.search_commands", "", "help.welcome", "help.feedback"});
  AddPreferenceToggle<application::SetUsageStatisticsAction>(help, "Send Anonymous Usage Statistics",
                                                             context.usage_statistics, actions);
  // Copied from the context, which is const here, so the same entries are there for the next
  // build.
  Append(help, context.update_entries);
  menu.AddCommand(help, "help.about");
  AddSubmenu(menus, "Help", true, std::move(help));
  return menus;
}

// Flattening and binding the tree is needed only if custom shortcuts exist, the shortcuts window
// is open or the palette is open. A null shortcut set counts the same as an empty one.
bool BindsMenuCommands(const MainMenuContext& context) {
  return (context.custom_shortcuts != nullptr && !context.custom_shortcuts->empty()) || context.shortcuts_window_open ||
         context.palette_open;
}

// Returns the same menus as BuildMainMenus and also fills the bound list, replacing what it held.
std::vector<MenuEntry> BuildBoundMenus(const application::PresentationState& presentation,
                                       const MainMenuContext& context, std::vector<application::Action>& actions,
                                       std::vector<MenuCommand>& bound) {
  bound.clear();
  std::vector<MenuEntry> menus = BuildMainMenus(presentation, context, actions);
  std::vector<MenuEntry> tools;
  for (const std::string& id : application::ToolCommandIds(presentation)) {
    if (const application::Command* command = context.registry->Find(id)) {
      tools.push_back(MakeRegisteredCommand(*command, presentation, actions));
    }
  }
  // Tools have no menu in the bar, yet their commands should be bound like the rest. They join the
  // tree as a first submenu for the binding and are erased afterwards, so the bar doesn't show
  // them.
  menus.insert(menus.begin(), MakeSubmenu("Tools", true, std::move(tools)));
  // A lasting empty set gives the reference below something to bind to when the context has no
  // custom shortcuts.
  static const application::CustomShortcuts kNone;
  BindMenuCommands(menus, context.custom_shortcuts != nullptr ? *context.custom_shortcuts : kNone, bound);
  menus.erase(menus.begin());
  return menus;
}

// The bound list is filled before the bar begins, so it is complete even in a frame where the bar
// isn't drawn. When no binding is needed it is left empty.
void DrawMainMenuBar(const application::PresentationState& presentation, const MainMenuContext& context,
                     std::vector<application::Action>& actions, std::vector<MenuCommand>& bound) {
  bound.clear();
  const std::vector<MenuEntry> menus = BindsMenuCommands(context)
                                           ? BuildBoundMenus(presentation, context, actions, bound)
                                           : BuildMainMenus(presentation, context, actions);
  if (!ImGui::BeginMainMenuBar()) return;
  DrawMenus(menus);

  // The version needs only room right of the menus; the agent label gives way next, the title first.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float font_size = ImGui::GetFontSize();
  const float bar_width = ImGui::GetWindowWidth();
  const float version_x = bar_width - style.WindowPadding.x - ImGui::CalcTextSize(kVersion).x;
  // The right edge for everything between the menus and the version. It moves further left when
  // the agent label is shown, so the title and the notes both respect the label.
  float middle_limit = version_x - theme::Scaled(16.0f);
  const float agent_x = middle_limit - (style.ItemInnerSpacing.x + font_size + ImGui::CalcTextSize(kAgentLabel).x);
  // The cursor still stands at the end of the menus here, so the label is dropped as soon as it
  // would overlap them.
  const bool show_agent = context.agent_has_control && agent_x >= ImGui::GetCursorPosX();
  if (show_agent) middle_limit = agent_x - theme::Scaled(16.0f);
  const std::string title = DocumentTitle(presentation);
  const float title_width = theme::TextWidth(title, theme::FontFace::kBold);
  const float menus_end = ImGui::GetCursorPosX();
  const size_t notes = presentation.import_warnings.size();
  const float notes_width = notes > 0 ? theme::Scaled(kImportNotesWidth) : 0.0f;
  // Centred in the whole bar unless the menus reach too far. With a bar of 1000, a title of 200
  // and menus ending at 380, the centre position is 400, but the gap of 32 pushes it to 412.
  const float title_x = std::max((bar_width - title_width) * 0.5f, menus_end + theme::Scaled(32.0f));
  // The notes' width is part of the sum, so a title that is drawn leaves room for them. If the
  // title doesn't fit, the notes need to fit only after the menus.
  if (middle_limit - theme::Scaled(24.0f) > title_width + title_x + notes_width) {
    ImGui::SetCursorPosX(title_x);
    ImGui::PushFont(theme::Font(theme::FontFace::kBold));
    ImGui::TextUnformatted(title.c_str());
    ImGui::PopFont();
  }
  if (notes > 0 && middle_limit > notes_width + menus_end) DrawImportNotesItem(notes, context);
  if (show_agent) {
    ImGui::SameLine();
    // Leaves the icon's width and a gap in front of the text. The icon is then drawn back by the
    // same amount, so the pair starts at agent_x as measured above.
    ImGui::SetCursorPosX(agent_x + font_size + style.ItemInnerSpacing.x);
    ImGui::TextColored(theme::GetColorVec4(theme::Role::kWarning), "%s", kAgentLabel);
    const ImVec2 text = ImGui::GetItemRectMin();
    DrawInterfaceIcon(
        InterfaceIcon::kRobot,
        {text.x - font_size - style.ItemInnerSpacing.x, text.y + (ImGui::GetItemRectSize().y - font_size) * 0.5f},
        font_size, theme::GetColorU32(theme::Role::kWarning));
  }
  ImGui::SameLine();
  // The cursor now stands after whatever was drawn, so the version is left out when that already
  // reaches its place.
  if (version_x >= ImGui::GetCursorPosX()) {
    ImGui::SetCursorPosX(version_x);
    ImGui::TextColored(theme::GetColorVec4(theme::Role::kTextMuted), "%s", kVersion);
  }
  ImGui::EndMainMenuBar();
}

}  // namespace gui::detail
