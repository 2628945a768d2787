// The built-in commands of the Edit menu.
#include <fmt/format.h>

#include <cstdint>
#include <string_view>
#include <utility>

#include "application/presentation/PresentationState.h"
#include "detail/CommandBuilders.h"

namespace application::detail {
namespace {

// "Undo" or "Undo Move": the verb, then the name of the operation it would step over when there is one.
void AddHistoryCommand(CommandRegistry& registry, std::string id, std::string keywords, ShortcutCommand shortcut,
                       std::string_view verb, std::string PresentationState::*operation_name,
                       bool PresentationState::*possible, Action action) {
  // The lambda holds a view of the verb, not a copy, so the text behind it must live as long as
  // the registered command; both callers pass string literals. The two member pointers are applied
  // to whichever presentation is passed in, so title and enabled state follow the current history
  // without registering again.
  DescribeCommand describe = [verb, operation_name, possible](const PresentationState& presentation) {
    const std::string& name = presentation.*operation_name;
    std::string title(verb);
    if (!name.empty()) title += " " + name;
    // The enabled state comes from the flag alone. A non-empty operation name doesn't enable the
    // command, and an empty one doesn't disable it.
    return CommandState{.title = std::move(title), .enabled = presentation.*possible};
  };
  // The strings, the describe callback and the action are all taken by value and moved on here, so
  // none of them may be read after this call. The describe lambda doesn't capture the id, which is
  // why moving it is harmless.
  registry.Add(Command{.id = std::move(id),
                       .category = "Edit",
                       .keywords = std::move(keywords),
                       .default_shortcut = shortcut,
                       .describe = std::move(describe),
                       .run = Queue(std::move(action))});
}

// A selection alone isn't enough: the document must be editable too. Unhide Last and Unhide All
// need just the editable flag, because they don't depend on what is selected.
bool CanUnhideSelected(const PresentationState& presentation) {
  return presentation.editable && presentation.has_selection;
}

// Plugin items selected in the viewport are deleted too, even with no model selection.
bool CanDelete(const PresentationState& presentation) {
  return presentation.has_selection || presentation.has_plugin_selection;
}

}  // namespace

// Adds the commands one after another in the order written. The enabled field takes either a
// pointer to a bool member of PresentationState, when one flag decides, or a function such as
// CanDelete, when several flags must be combined.
void RegisterEditCommands(CommandRegistry& registry) {
  // Categories are paths whose levels are separated by " > ", so the unhide commands sit one level
  // below Edit. That is why their titles can be as short as "Last" or "All".
  constexpr char kEdit[] = "Edit";
  constexpr char kUnhide[] = "Edit > Unhide";
  // Undo and Redo go through AddHistoryCommand because their titles change with the presentation,
  // while the AddQueued entries below have a fixed title.
  AddHistoryCommand(registry, "edit.undo", "revert,back", ShortcutCommand::kUndo, "Undo", &PresentationState::undo_name,
                    &PresentationState::can_undo, UndoAction{});
  AddHistoryCommand(registry, "edit.redo", "", ShortcutCommand::kRedo, "Redo", &PresentationState::redo_name,
                    &PresentationState::can_redo, RedoAction{});
  AddQueued(registry, {.id = "edit.cut",
                       .title = "Cut",
                       .category = kEdit,
                       .default_shortcut = ShortcutCommand::kCut,
                       .enabled = &PresentationState::can_cut,
                       .action = CutAction{}});
  // Copy has a flag of its own, so it can be offered while Cut is not.
  AddQueued(registry, {.id = "edit.copy",
                       .title = "Copy",
                       .category = kEdit,
                       .default_shortcut = ShortcutCommand::kCopy,
                       .enabled = &PresentationState::can_copy,
                       .action = CopyAction{}});
  AddQueued(registry, {.id = "edit.paste",
                       .title = "Paste",
                       .category = kEdit,
                       .default_shortcut = ShortcutCommand::kPaste,
                       .enabled = &PresentationState::can_paste,
                       .action = PasteAction{}});
  // Shares can_paste with the plain Paste, so the two are enabled and disabled together; they
  // differ in shortcut and in the action they queue.
  AddQueued(registry, {.id = "edit.paste_in_place",
                       .title = "Paste in Place",
                       .category = kEdit,
                       .default_shortcut = ShortcutCommand::kPasteInPlace,
                       .enabled = &PresentationState::can_paste,
                       .action = PasteInPlaceAction{}});
  AddQueued(registry, {.id = "edit.select_all",
                       .title = "Select All",
                       .category = kEdit,
                       .keywords = "everything",
                       .default_shortcut = ShortcutCommand::kSelectAll,
                       .enabled = &PresentationState::editable,
                       .action = SelectAllAction{}});
  AddQueued(registry, {.id = "edit.invert_selection",
                       .title = "Invert Selection",
                       .category = kEdit,
                       .keywords = "inverse",
                       .enabled = &PresentationState::editable,
                       .action = InvertSelectionAction{}});
  AddQueued(registry, {.id = "edit.hide",
                       .title = "Hide",
                       .category = kEdit,
                       .keywords = "conceal",
                       .enabled = &PresentationState::has_selection,
                       .action = HideSelectionAction{}});
  // The three unhide commands queue the same action type and are told apart by scope alone: 0 for
  // the selected objects, 1 for the last hidden, 2 for all. The numbers must agree with what the
  // handler of UnhideAction expects.
  AddQueued(registry, {.id = "edit.unhide.selected",
                       .title = "Selected",
                       .category = kUnhide,
                       .keywords = "show,reveal",
                       .enabled = CanUnhideSelected,
                       .action = UnhideAction{.scope = 0}});
  // Offered whenever the document can be edited, even with nothing hidden: the handler then does nothing.
  AddQueued(registry, {.id = "edit.unhide.last",
                       .title = "Last",
                       .category = kUnhide,
                       .keywords = "show,reveal",
                       .enabled = &PresentationState::editable,
                       .action = UnhideAction{.scope = 1}});
  AddQueued(registry, {.id = "edit.unhide.all",
                       .title = "All",
                       .category = kUnhide,
                       .keywords = "show,reveal",
                       .enabled = &PresentationState::editable,
                       .action = UnhideAction{.scope = 2}});
  // Keywords are one comma-separated string. They carry other words for the command, so "ungroup"
  // and "dissolve" belong to Explode although neither is in its title.
  AddQueued(registry, {.id = "edit.explode",
                       .title = "Explode",
                       .category = kEdit,
                       .keywords = "ungroup,dissolve",
                       .enabled = &PresentationState::can_explode,
                       .action = ExplodeSelectionAction{}});
  AddQueued(registry, {.id = "edit.make_unique",
                       .title = "Make Unique",
                       .category = kEdit,
                       .enabled = &PresentationState::can_make_unique,
                       .action = MakeUniqueAction{}});
  AddQueued(registry, {.id = "edit.make_group",
                       .title = "Make Group",
                       .category = kEdit,
                       .keywords = "group",
                       .default_shortcut = ShortcutCommand::kMakeGroup,
                       .enabled = &PresentationState::can_make_group,
                       .action = MakeGroupAction{}});
  // Unlike Make Group, this queues a request action instead of one that makes the component
  // directly, which fits the dots at the end of the title.
  AddQueued(registry, {.id = "edit.make_component",
                       .title = "Make Component...",
                       .category = kEdit,
                       .keywords = "block,symbol,instance",
                       .default_shortcut = ShortcutCommand::kMakeComponent,
                       .enabled = &PresentationState::can_make_component,
                       .action = RequestMakeComponentAction{}});
  AddQueued(registry, {.id = "edit.make_faces",
                       .title = "Make Faces",
                       .category = kEdit,
                       .enabled = &PresentationState::can_make_faces,
                       .action = MakeFacesAction{}});
  // One row for each intersect command. The views point at string literals, and the loop copies
  // title and key into strings of their own before the rows go away.
  struct IntersectScope {
    uint32_t scope;
    std::string_view title;
    std::string_view key;
  };
  // The braced list lives until the loop ends, so binding each row by reference is fine. Another
  // intersect command needs just another row here, with a scope that the handler of
  // IntersectFacesAction knows.
  for (const IntersectScope& row :
       {IntersectScope{0, "With Model", "model"}, IntersectScope{1, "With Selection", "selection"},
        IntersectScope{2, "With Context", "context"}}) {
    // The id is built from the key, not from the title: the row {1, "With Selection", "selection"}
    // becomes "edit.intersect.selection" with scope 1. A title can therefore be reworded without
    // changing the id, whereas a changed key gives the command a new id.
    AddQueued(registry, {.id = fmt::format("edit.intersect.{}", row.key),
                         .title = std::string(row.title),
                         .category = "Edit > Intersect Faces",
                         .keywords = "intersect,cut,boolean",
                         .enabled = &PresentationState::can_intersect,
                         .action = IntersectFacesAction{.scope = row.scope}});
  }
  // The default table has two rows for kDelete, the Delete key and Backspace, and both lead to
  // this one command. Its test also accepts a plugin selection, so has_selection alone would be
  // too narrow here.
  AddQueued(registry, {.id = "edit.delete",
                       .title = "Delete",
                       .category = kEdit,
                       .keywords = "remove,erase",
                       .default_shortcut = ShortcutCommand::kDelete,
                       .enabled = CanDelete,
                       .action = DeleteSelectionAction{}});
  // Needs no selection, just an editable document, since the action carries no selection and the
  // test doesn't look for one.
  AddQueued(registry, {.id = "edit.delete_guides",
                       .title = "Delete Guides",
                       .category = kEdit,
                       .enabled = &PresentationState::editable,
                       .action = DeleteGuidesAction{}});
}

}  // namespace application::detail
