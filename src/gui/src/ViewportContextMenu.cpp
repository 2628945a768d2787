// The 3D view's context menu: the entries for the selection and context, turned into actions.
#include "detail/ViewportContextMenu.h"

#include <imgui.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <string>

#include "application/commands/PluginCommands.h"
#include "application/presentation/PresentationState.h"
#include "detail/ChordInput.h"
#include "detail/CombineSolidsEntries.h"
#include "detail/PluginMenuEntries.h"
#include "detail/SelectRelatedEntries.h"

namespace gui::detail {
namespace {

// Turns a context menu request in the presentation into a popup, and the chosen entry into
// actions. DrawViewportContextMenu opens the popup when a request brings a new serial and, while
// it stays open, rebuilds the entries on each call, so they follow the current presentation.
// ContextEntries gathers the entries whose conditions hold; their callbacks append an action, run
// a registered command or call back into the owner. When the popup closes without a new action
// while the request still stands, a DismissContextMenuAction is appended.
constexpr char kContextMenuPopup[] = "Viewport context menu";

// Builds the groups; each group's entries follow a separator, which draws only between drawn entries.
class ContextEntries {
 public:
  // Only references are kept, so the presentation, the registry and the action list must outlive
  // both this builder and the entries it made.
  ContextEntries(const application::PresentationState& presentation, const application::CommandRegistry& registry,
                 std::vector<application::Action>& actions)
      : presentation_(presentation), registry_(registry), actions_(actions) {}

  // Separators only between groups that show something.
  void Group() {
    // An empty list gets no separator, so the menu never starts with one. A group that adds
    // nothing leaves its separator last, and the next call does not double it.
    if (!entries_.empty() && entries_.back().kind != MenuEntry::Kind::kSeparator) entries_.push_back(MakeSeparator());
  }

  // An entry whose condition is false is left out altogether, not shown disabled.
  void Add(bool shown, std::string label, std::function<void()> action) {
    if (shown) entries_.emplace_back(std::move(label), std::string(), true, std::move(action));
  }

  // Runs the command directly, without its availability check: the menu only offers what applies. An id that is
  // not registered does nothing.
  void AddCommand(bool shown, std::string label, std::string id) {
    // The captures bind to the objects behind the members, not to this builder, so an entry still
    // works after the builder is gone.
    Add(shown, std::move(label),
        [&presentation = presentation_, &registry = registry_, &actions = actions_, id = std::move(id)] {
          if (const application::Command* command = registry.Find(id)) command->run(presentation, actions);
        });
  }

  template <typename Action>
  void AddAction(bool shown, std::string label, Action action) {
    // The action is built together with the menu and copied into the list on a click, so it
    // carries the values of the frame that built the entry.
    Add(shown, std::move(label), [&actions = actions_, action = std::move(action)] { actions.emplace_back(action); });
  }

  // The caller has already built the children by the time shown is tested, so building them must
  // be harmless when the submenu does not apply.
  void AddSubmenu(bool shown, std::string label, std::vector<MenuEntry> children) {
    if (shown && !children.empty()) entries_.push_back(MakeSubmenu(std::move(label), true, std::move(children)));
  }

  std::vector<MenuEntry>& Entries() { return entries_; }

 private:
  const application::PresentationState& presentation_;
  const application::CommandRegistry& registry_;
  std::vector<application::Action>& actions_;
  std::vector<MenuEntry> entries_;
};

std::vector<MenuEntry> IntersectEntries(ContextEntries& menu) {
  // Copying the builder is a short way to get one bound to the same references; the copied entries
  // are cleared so that only the three below remain.
  ContextEntries sub = menu;
  sub.Entries().clear();
  sub.AddCommand(true, "With Model", "edit.intersect.model");
  sub.AddCommand(true, "With Selection", "edit.intersect.selection");
  sub.AddCommand(true, "With Context", "edit.intersect.context");
  return std::move(sub.Entries());
}

}  // namespace

std::vector<MenuEntry> BuildViewportContextEntries(const application::PresentationState& presentation,
                                                   const application::CommandRegistry& registry,
                                                   const ContextMenuCallbacks& callbacks,
                                                   std::vector<application::Action>& actions) {
  // Without a request this default record is read, so the conditions below need no null test of
  // their own.
  static const application::ContextMenuPresentation kNoRecord;
  const application::ContextMenuPresentation& record =
      presentation.context_menu ? *presentation.context_menu : kNoRecord;
  const bool selected = presentation.has_selection;
  // A selection made only of plugin items is enough for erasing, deselecting and inverting, while
  // Cut, Copy and Properties need a regular selection.
  const bool anything_selected = selected || presentation.has_plugin_selection;
  ContextEntries menu(presentation, registry, actions);

  menu.AddCommand(presentation.editable && presentation.text_3d_edit.has_value(), "Edit 3D Text...",
                  "edit.text_3d.edit");
  // An unset callback hides its entry, so nothing empty can be called on a click. Divide and
  // Soften/Smooth Edges follow the same rule.
  menu.Add(selected && callbacks.open_properties, "Properties", callbacks.open_properties);
  menu.AddCommand(presentation.has_selection_bounds, "Zoom Selection", "view.zoom_selection");
  menu.Group();
  menu.AddCommand(anything_selected, "Erase", "edit.delete");
  menu.AddCommand(selected, "Cut", "edit.cut");
  menu.AddCommand(selected, "Copy", "edit.copy");
  menu.AddCommand(presentation.can_paste, "Paste", "edit.paste");
  menu.AddCommand(presentation.can_paste, "Paste in Place", "edit.paste_in_place");
  menu.Group();
  menu.AddCommand(record.can_hide, "Hide", "edit.hide");
  menu.AddCommand(record.can_unhide, "Unhide", "edit.unhide.selected");
  menu.AddCommand(record.can_unhide_last, "Unhide Last", "edit.unhide.last");
  menu.AddCommand(record.can_unhide_all, "Unhide All", "edit.unhide.all");
  menu.Group();
  menu.AddCommand(presentation.can_make_component, "Make Component...", "edit.make_component");
  menu.AddCommand(presentation.can_make_group, "Make Group", "edit.make_group");
  menu.AddCommand(presentation.can_explode, "Explode", "edit.explode");
  menu.AddCommand(presentation.can_make_unique, "Make Unique", "edit.make_unique");
  menu.AddCommand(presentation.can_make_faces, "Make Faces", "edit.make_faces");
  menu.Add(presentation.can_divide && callbacks.open_divide, "Divide...", callbacks.open_divide);
  menu.Add(presentation.can_soften && callbacks.open_soften_edges, "Soften/Smooth Edges", callbacks.open_soften_edges);
  menu.AddAction(presentation.can_unsoften, "Unsoften Edges",
                 application::SetEdgesSoftAction{.soft = false, .smooth = false});
  menu.AddSubmenu(presentation.can_intersect, "Intersect Faces", IntersectEntries(menu));
  menu.AddSubmenu(presentation.can_outer_shell, "Combine Solids",
                  GetCombineSolidsEntries(presentation, actions, false));
  menu.Group();
  const bool section = record.section_plane_selected;
  if (section) {
    // Built by hand because Add gives no way to set the check mark.
    MenuEntry cut("Active Cut", {}, true, [&actions] { actions.emplace_back(application::ToggleSectionCutAction{}); });
    cut.checked = record.section_plane_active;
    menu.Entries().push_back(std::move(cut));
  }
  menu.AddAction(section, "Reverse", application::ReverseSectionPlaneAction{});
  menu.AddAction(section, "Align View", application::AlignViewToSectionAction{});
  menu.Group();
  // A real branch is needed here: AddAction evaluates its arguments even for a hidden entry, which
  // would dereference an empty path.
  if (record.enter_path) {
    menu.AddAction(true, record.enter_label, application::EnterContextAction{.path = *record.enter_path});
  }
  menu.AddAction(!record.close_label.empty(), record.close_label, application::LeaveContextAction{});
  menu.AddAction(anything_selected, "Deselect All", application::ClearSelectionAction{});
  menu.AddCommand(anything_selected, "Invert Selection", "edit.invert_selection");
  menu.AddSubmenu(HasSelectRelatedEntries(presentation), "Select",
                  GetSelectRelatedEntries(presentation, true, actions));
  menu.Group();
  for (const extensions::PluginPresentation& plugin : presentation.plugins) {
    // A plugin that is disabled or reports an error adds no entries, whatever its commands say.
    if (!plugin.enabled || !plugin.error.empty()) continue;
    for (const extensions::PluginCommandPresentation& command : plugin.commands) {
      menu.AddCommand(command.context_menu && selected && IsPluginCommandEnabled(presentation, command), command.title,
                      application::PluginCommandId(plugin.id, command.id));
    }
  }
  menu.Group();
  menu.AddCommand(presentation.can_undo, "Undo " + presentation.undo_name, "edit.undo");
  menu.AddCommand(presentation.can_redo, "Redo " + presentation.redo_name, "edit.redo");
  std::vector<MenuEntry>& entries = menu.Entries();
  // The last groups may have added nothing. Group never puts two separators in a row, so removing
  // one is enough.
  if (!entries.empty() && entries.back().kind == MenuEntry::Kind::kSeparator) entries.pop_back();
  // The list is reached through a reference to the builder's member, so without the move it would
  // be copied.
  return std::move(entries);
}

// The state must persist between calls: serial names the request last opened, and open lets the
// closing of the popup be noticed exactly once.
void DrawViewportContextMenu(ViewportContextMenuState& state, const application::PresentationState& presentation,
                             const application::CommandRegistry& registry, const ContextMenuCallbacks& callbacks,
                             std::vector<application::Action>& actions) {
  // A larger count at the end means that a choice made in this call added an action.
  const size_t actions_before = actions.size();
  const bool requested = presentation.context_menu.has_value() && presentation.editable;
  // A request can stay in the presentation for many frames. With serial 7 after 6 the popup opens;
  // on the next frame 7 equals 7, so a popup the user has closed is not opened again.
  if (requested && presentation.context_menu->serial != state.serial) {
    state.serial = presentation.context_menu->serial;
    state.open = true;
    const cgmath::Point2<float> at = presentation.context_menu->position;
    // The position applies to the next window begun, which is the popup below, so it must be set
    // before BeginPopup.
    ImGui::SetNextWindowPos({at.x, at.y});
    ImGui::OpenPopup(kContextMenuPopup);
  }
  if (ImGui::BeginPopup(kContextMenuPopup)) {
    // Keyboard navigation is off, so Escape is read here.
    if (!requested || KeyCodePressed(GLFW_KEY_ESCAPE)) {
      ImGui::CloseCurrentPopup();
    } else {
      const std::vector<MenuEntry> entries = BuildViewportContextEntries(presentation, registry, callbacks, actions);
      if (entries.empty()) {
        // With nothing to offer the popup closes at once, and the test after EndPopup treats it as
        // dismissed.
        ImGui::CloseCurrentPopup();
      } else {
        DrawMenuEntries(entries);
      }
    }
    ImGui::EndPopup();
  }
  // This catches every way of closing: Escape, a click outside or a choice. An entry that appends
  // nothing, such as one whose command is not registered, therefore also ends in a dismissal. If
  // the request is already gone, there is nothing left to dismiss.
  if (state.open && !ImGui::IsPopupOpen(kContextMenuPopup)) {
    state.open = false;
    if (requested && actions.size() == actions_before) actions.emplace_back(application::DismissContextMenuAction{});
  }
}

}  // namespace gui::detail
