// The interface's own commands: the Window and Scripting menu entries it registers and the windows a menu request
// opens.
#include "application/commands/FileCommands.h"
#include "detail/GuiData.h"

namespace gui {

// Sets up the interface's commands and carries out what they ask for. Construction fills the
// registry with the file commands and the interface's own, ties panel flags to their saved names
// and publishes the plugin image cache; destruction withdraws the cache. Requests from commands
// pass through CommandContext, which deals with those needing the presentation or the action list
// and sends the rest to HandleMenuRequest. That method opens a window, sets a flag for later
// drawing or passes the request on to the dialogs. The callbacks hold this object's address, so it
// must stay in place while the registry is used.
Gui::Data::Data() {
  application::RegisterFileCommands(registry);
  RegisterCommands();
  panel_states.Register("Properties", &properties_open);
  panel_states.Register("Materials", &materials_open);
  panel_states.Register("Outliner", &outliner_open);
  panel_states.Register("Scenes", &scenes_open);
  panel_states.Register("Layers", &layers_open);
  panel_states.Register("Sun", &sun_open);
  panel_states.Register("Soften Edges", &soften_edges_open);
  SetCurrentPluginImageCache(&plugin_images);
}

Gui::Data::~Data() {
  // The cache pointer is shared by all instances, so it is cleared only if it still points here.
  // If a second instance was built after this one, the pointer is the second's and must stay.
  // Withdrawing it before Clear keeps others from reaching a cache being emptied.
  if (CurrentPluginImageCache() == &plugin_images) SetCurrentPluginImageCache(nullptr);
  plugin_images.Clear();
}

// Hands out pointers to the live settings and a callback for feedback, so commands registered once
// at construction still see the current values whenever they run.
detail::InterfaceCommandContext Gui::Data::CommandContext() {
  return {.request =
              [this](MenuRequest request, const application::PresentationState& presentation,
                     std::vector<application::Action>& actions) {
                // Feedback needs the action list and 3D text editing needs the presentation;
                // HandleMenuRequest receives neither, so both are settled here.
                if (request == MenuRequest::kFeedback) {
                  RequestFeedback(actions);
                } else if (request == MenuRequest::kEditText3d) {
                  // A command run without a 3D text selected (automation) does nothing.
                  if (presentation.text_3d_edit) {
                    dialogs.text_3d.OpenEdit(*presentation.text_3d_edit, presentation.text_3d_unreadable);
                  }
                } else {
                  HandleMenuRequest(request);
                }
              },
          .environment = &environment,
          .theme_mode = &theme_mode,
          .options = &options,
          .can_send_feedback = [this] { return feedback.CanOpen(); }};
}

// Used by both the menu command and the status bar. If feedback cannot open, it neither opens the
// window nor reports an action.
void Gui::Data::RequestFeedback(std::vector<application::Action>& actions) {
  if (!feedback.CanOpen()) return;
  feedback.RequestOpen();
  actions.emplace_back(application::RequestFeedbackAction{});
}

void Gui::Data::RegisterCommands() {
  detail::RegisterInterfaceCommands(registry, CommandContext());
  // Each entry is built by its callback when asked for, so it reflects the panel's open flag at
  // that moment rather than at registration. The last argument gives extra words for the command,
  // separated by commas.
  registry.Add(detail::MakeMenuEntryCommand(
      "window.diagnostics", "Window", [this] { return detail::ImDiagnostics::GetMenuEntry(diagnostics_open); },
      "warnings,log"));
  // Model settings, like the scripting windows and extensions below, keeps its own open state, so
  // its entry comes from the object without a flag being passed in.
  registry.Add(detail::MakeMenuEntryCommand(
      "window.model_settings", "Window", [this] { return model_settings.GetMenuEntry(); }, "units"));
  registry.Add(detail::MakeMenuEntryCommand(
      "window.sun", "Window", [this] { return detail::ImSun::GetMenuEntry(sun_open); }, "shadows,city,time"));
  registry.Add(detail::MakeMenuEntryCommand(
      "window.properties", "Window", [this] { return detail::ImProperties::GetMenuEntry(properties_open); },
      "inspector"));
  registry.Add(detail::MakeMenuEntryCommand(
      "window.materials", "Window", [this] { return ImMaterials::GetMenuEntry(materials_open); }, "paint,texture"));
  registry.Add(detail::MakeMenuEntryCommand(
      "window.outliner", "Window", [this] { return detail::ImOutliner::GetMenuEntry(outliner_open); },
      "tree,hierarchy"));
  registry.Add(detail::MakeMenuEntryCommand(
      "window.scenes", "Window", [this] { return detail::ImScenes::GetMenuEntry(scenes_open); }, "views,pages"));
  registry.Add(detail::MakeMenuEntryCommand(
      "window.layers", "Window", [this] { return detail::ImLayers::GetMenuEntry(layers_open); }, "tags"));
  registry.Add(detail::MakeMenuEntryCommand(
      "window.soften_edges", "Window", [this] { return detail::ImSoftenEdges::GetMenuEntry(soften_edges_open); },
      "smooth"));
  registry.Add(detail::MakeMenuEntryCommand(
      "scripting.console", "Scripting", [this] { return script_console.GetMenuEntry(); }, "javascript"));
  registry.Add(detail::MakeMenuEntryCommand(
      "scripting.editor", "Scripting", [this] { return script_editor.GetMenuEntry(); }, "javascript"));
  registry.Add(detail::MakeMenuEntryCommand(
      "scripting.widget_gallery", "Scripting", [this] { return widget_gallery.GetMenuEntry(); }, ""));
  registry.Add(detail::MakeMenuEntryCommand(
      "extensions.manage", "Extensions", [this] { return extensions.GetMenuEntry(); }, "plugins,install"));
}

void Gui::Data::HandleMenuRequest(MenuRequest request) {
  switch (request) {
    case MenuRequest::kApplyTheme:
      // Only notes the wish; the theme is not applied during the request. The about request below
      // works the same way and is picked up by DrawAboutDialog.
      reapply_theme = true;
      break;
    case MenuRequest::kBackdropColor:
      backdrop_color.Open();
      break;
    case MenuRequest::kKeyboardShortcuts:
      keyboard_shortcuts.Open();
      break;
    case MenuRequest::kCommandPalette:
      // The palette toggles, so asking again while it is open closes it, unlike the requests here
      // that only open something.
      palette.Toggle();
      break;
    case MenuRequest::kDiagnostics:
      diagnostics_open = true;
      break;
    case MenuRequest::kResetLayout:
      right_column.Reset();
      break;
    case MenuRequest::kAbout:
      about_requested = true;
      break;
    case MenuRequest::kWelcome:
      welcome.Open(false);
      break;
    case MenuRequest::kShowScriptConsole:
      script_console.Show();
      break;
    default:
      // Requests without a case above land here, such as kDivide from the viewport's context menu.
      // A newly added request also goes to the dialogs unless it gets its own case.
      dialogs.HandleRequest(request, frame_width, frame_height, largest_side);
      break;
  }
}

detail::MainMenuContext Gui::Data::GetMainMenuContext(const std::optional<AutomationPresentation>& automation) {
  // The open states are read once, when the context is built. Draw uses one context for the menu
  // bar and then the shortcuts, so a palette toggled from the menu still counts as it was before
  // until the next frame.
  return {.options = options,
          .registry = &registry,
          .request = [this](MenuRequest request) { HandleMenuRequest(request); },
          .agent_has_control = automation && automation->show_indicator,
          .custom_shortcuts = &custom_shortcuts,
          .shortcuts_window_open = keyboard_shortcuts.IsOpen(),
          .palette_open = palette.IsOpen(),
          .recovery_files = &recovery_files,
          .usage_statistics = &usage_statistics,
          .update_entries = updates.GetMenuEntries()};
}

}  // namespace gui
