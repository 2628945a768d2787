// Registering the built-in File, Edit and View menu commands.
#include "application/commands/FileCommands.h"

#include "application/presentation/PresentationState.h"
#include "detail/CommandBuilders.h"

namespace application {

using detail::AddQueued;

// Fills a registry with the File menu's commands and then calls the Edit and View registration, so
// one call adds all three menus. Each entry joins an id and its texts to a test on
// PresentationState and an action value, and AddQueued makes a registry command of them. Nothing
// is opened, saved or closed here: the entries just say which action is to be queued and when it
// is offered.
void RegisterFileCommands(CommandRegistry& registry) {
  constexpr char kFile[] = "File";
  AddQueued(registry, {.id = "file.new",
                       .title = "New",
                       .category = kFile,
                       .default_shortcut = ShortcutCommand::kNew,
                       .enabled = &PresentationState::session_idle,
                       .action = NewDocumentAction{}});
  AddQueued(registry, {.id = "file.open",
                       .title = "Open...",
                       .category = kFile,
                       .default_shortcut = ShortcutCommand::kOpen,
                       .enabled = &PresentationState::session_idle,
                       .action = RequestOpenAction{}});
  AddQueued(registry, {.id = "file.import",
                       .title = "Import...",
                       .category = kFile,
                       .enabled = &PresentationState::import_enabled,
                       .action = RequestImportAction{}});
  // Save and Save As queue the same action type and differ in the save_as flag alone, so a change
  // to how RequestSaveAction is handled touches both.
  AddQueued(registry, {.id = "file.save",
                       .title = "Save",
                       .category = kFile,
                       .default_shortcut = ShortcutCommand::kSave,
                       .enabled = &PresentationState::document_available,
                       .action = RequestSaveAction{.save_as = false}});
  AddQueued(registry, {.id = "file.save_as",
                       .title = "Save As...",
                       .category = kFile,
                       .default_shortcut = ShortcutCommand::kSaveAs,
                       .enabled = &PresentationState::document_available,
                       .action = RequestSaveAction{.save_as = true}});
  AddQueued(registry, {.id = "file.export_gltf",
                       .title = "Export glTF...",
                       .category = kFile,
                       .enabled = &PresentationState::export_enabled,
                       .action = RequestExportGltfAction{}});
  // Quitting asks about unsaved changes itself, so it is offered even while a load runs.
  AddQueued(registry, {.id = "file.exit",
                       .title = "Exit",
                       .category = kFile,
                       .enabled = [](const PresentationState&) { return true; },
                       .action = ExitAction{}});
  // Edit and View are registered from here, after the File entries. A caller that also registered
  // them itself would add the same ids twice.
  detail::RegisterEditCommands(registry);
  detail::RegisterViewCommands(registry);
}

}  // namespace application
