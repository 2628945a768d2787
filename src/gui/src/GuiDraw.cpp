// One frame of the interface, in drawing order: the questions, the menu bar and shortcuts, the right column and the
// bars, what floats over the 3D view, then the floating windows and dialogs; it returns the user's actions.
#include <imgui.h>
#include <imgui_internal.h>

#include <utility>

#include "application/commands/ToolCommands.h"
#include "detail/ApplicationModals.h"
#include "detail/CustomShortcuts.h"
#include "detail/DockLayout.h"
#include "detail/FloatingPlacement.h"
#include "detail/GuiData.h"
#include "detail/StatusBar.h"
#include "detail/ToolIcons.h"
#include "detail/Toolbar.h"
#include "detail/ViewOverlays.h"
#include "gui/ModalDialog.h"
#include "gui/OpenInBrowser.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui {

// Runs one frame and gathers the user's wishes as actions for the caller. While a project loads it
// stops after the modals; otherwise it syncs the commands, draws the menu bar, prepares the
// column's panels, computes the layout from the open ones and draws everything around and over the
// viewport. The order carries data: the menu bar fills the command list that shortcuts, the
// shortcuts window and the palette use, and the layout gives the area for overlays and floating
// windows. File dialog results are routed last, once the dialogs have been drawn.
std::vector<application::Action> Gui::Draw(const application::PresentationState& presentation,
                                           const std::optional<AutomationPresentation>& automation) {
  Data& data = *data_;
  std::vector<application::Action> actions;
  if (data.context == nullptr) return actions;
  // Dear ImGui calls work on the current context, so this must come before any of them.
  ImGui::SetCurrentContext(data.context);
  for (const application::ToolEntryPresentation& entry : presentation.tool_entries) {
    data.tool_images.Register(entry);
  }
  // Dear ImGui 1.86 cannot create a window behind a modal that opened in the same first frame, so the questions
  // wait until the bars exist.
  if (ImGui::GetFrameCount() > 1) {
    detail::DrawReplaceProjectModal(presentation, actions);
    detail::DrawUnsavedChangesModal(presentation, actions);
  }
  data.welcome.UpdateTip(presentation, ImGui::GetFrameCount());
  data.loading = presentation.loading;
  detail::DrawLoadingModal(presentation);
  // Queued requests, commands and panels are left alone while loading. Actions already gathered
  // from the questions above are still returned.
  if (data.loading) return actions;

  // Must precede the queued requests and the menu bar, so that both find the tools and plugins of
  // this presentation in the registry.
  application::SyncToolAndPluginCommands(data.registry, presentation);
  data.RunQueuedRequests(presentation, actions);
  data.plugin_images.Sweep();
  // The background draw list lies behind every window, so these images never cover the bars or
  // panels.
  DrawOverlayImages(data.plugin_images, presentation.overlay_images, *ImGui::GetBackgroundDrawList());
  detail::DrawScreenLabels(presentation);
  detail::DrawHoverTip(presentation);

  const detail::MainMenuContext menu_context = data.GetMainMenuContext(automation);
  detail::DrawMainMenuBar(presentation, menu_context, actions, data.menu_commands);
  // Needs the command list the menu bar has just filled. A true result means the stored shortcuts
  // were changed in place, so they are sent out as an action.
  if (detail::MigrateCustomShortcutKeys(data.menu_commands, data.custom_shortcuts)) {
    actions.emplace_back(application::SetCustomShortcutsAction{.shortcuts = data.custom_shortcuts});
  }
  // Shortcuts are held back while a modal, a file dialog, the feedback window, key capturing or
  // the script editor may want the keys for itself.
  if (!data.ModalPopupOpen() && !data.file_dialogs.IsOpen() && !data.keyboard_shortcuts.IsCapturing() &&
      !data.feedback.IsOpen() && !data.script_editor.IsFocused())
    detail::HandleInterfaceShortcuts(presentation, menu_context, data.menu_commands, actions);

  // Comes after the menu and shortcuts, so panes they open or close already count in this frame's
  // layout. Panes opened by the bars further down get their place in the layout from the next
  // frame on.
  const FramePanels panels = data.PrepareColumn(presentation, actions);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const detail::DockLayout layout = detail::ComputeDockLayout(
      display.x, display.y, ImGui::GetFrameHeight(), detail::RightColumn::OpenPanes(panels.upper, panels.lower),
      data.right_column.Split(), theme::ContentScale());
  data.viewport_rect = layout.viewport;
  data.DrawBars(presentation, actions);
  // The layout counts from the window's corner while Dear ImGui draws in absolute coordinates.
  // With the origin at (100, 50) and a viewport at (0, 30) sized 800 by 600, the overlay area runs
  // from (100, 80) to (900, 680).
  const ImVec2 origin = ImGui::GetMainViewport()->Pos;
  const ImVec2 overlay_min = {origin.x + layout.viewport.x, origin.y + layout.viewport.y};
  const ImVec2 overlay_max = {overlay_min.x + layout.viewport.width, overlay_min.y + layout.viewport.height};
  data.DrawViewOverlays(presentation, overlay_min, overlay_max, layout.viewport, actions);
  data.right_column.Draw(layout, panels.upper, panels.lower);
  data.DrawFloatingWindows(presentation, overlay_min, overlay_max, actions);
  data.file_dialogs.Draw();
  data.RouteFileDialogResult(actions);
  if (automation && automation->show_pointer)
    detail::DrawAutomationPointer(automation->pointer_x, automation->pointer_y);
  // Checked after the windows are drawn, so a pane closed in this frame is noticed and Dear ImGui
  // is told to save its settings.
  if (data.panel_states.NoteChanges()) ImGui::MarkIniSettingsDirty();
  data.ReleaseBarKeys();
  return actions;
}

void Gui::Data::DrawBars(const application::PresentationState& presentation,
                         std::vector<application::Action>& actions) {
  backdrop_color.Draw(environment, actions);
  detail::DrawToolbar(
      presentation, registry,
      [](tools::ToolKind kind) { return detail::ToolIconTexture(kind, theme::Scaled(kIconButtonIconSize)); }, actions);
  DrawCommandWindows(presentation, actions);
  detail::StatusBarResult status;
  // A link whose opener found no browser says so, wherever it was clicked.
  if (const std::optional<std::string> failed = TakeFailedOpening()) welcome.NoteLinkFailure(*failed);
  if (const std::string& notice = welcome.LinkNotice(); !notice.empty()) {
    // The presentation is read-only, so the notice replaces the guidance in a copy, made only in
    // frames that have a notice.
    application::PresentationState shown = presentation;
    shown.guidance = notice;
    shown.status_is_error = true;
    status = detail::DrawStatusBar(shown, feedback.CanOpen());
  } else {
    status = detail::DrawStatusBar(presentation, feedback.CanOpen());
  }
  // The status bar only reports clicks; they are acted on here, after it is drawn.
  if (status.units) right_column.Show(model_settings.open);
  if (status.feedback) RequestFeedback(actions);
}

void Gui::Data::DrawCommandWindows(const application::PresentationState& presentation,
                                   std::vector<application::Action>& actions) {
  detail::DrawViewportContextMenu(context_menu, presentation, registry,
                                  {.open_divide = [this] { HandleMenuRequest(MenuRequest::kDivide); },
                                   .open_soften_edges = [this] { right_column.Show(soften_edges_open); },
                                   .open_properties = [this] { right_column.Show(properties_open); }},
                                  actions);
  keyboard_shortcuts.Draw(menu_commands, custom_shortcuts, actions);
  // The palette shows the keys that result from combining the commands with the user's own
  // shortcuts, worked out anew each frame.
  palette.Draw(menu_commands, detail::EffectiveCustomShortcuts(menu_commands, custom_shortcuts));
}

void Gui::Data::DrawViewOverlays(const application::PresentationState& presentation, ImVec2 overlay_min,
                                 ImVec2 overlay_max, const application::ViewportRect& viewport,
                                 std::vector<application::Action>& actions) {
  // Set before anything floating is drawn, since what follows is placed within this area.
  detail::SetFloatingArea(ImRect(overlay_min, overlay_max));
  const float toggle_height = detail::DrawShadingToggle(overlay_min, overlay_max, environment, actions);
  // The update notice sits below the toggle.
  updates.Draw({overlay_min.x, overlay_min.y + toggle_height}, overlay_max);
  welcome.DrawTip(presentation, viewport);
  notification.Draw(presentation, overlay_min, overlay_max);
  extensions.Draw(presentation, actions);
}

void Gui::Data::DrawFloatingWindows(const application::PresentationState& presentation, ImVec2 overlay_min,
                                    ImVec2 overlay_max, std::vector<application::Action>& actions) {
  // PrepareColumn has already run in this frame, so the materials panel learns of the new shading
  // in the next one.
  if (materials.TakeShowPbrRequest()) environment.SetShading(1, actions);
  DrawToolOptionsPanels(presentation, overlay_min, overlay_max, actions);
  DrawPluginWindows(plugin_dialogs, presentation, actions);
  // Rebuilt each frame to hold just the open, non-modal plugin dialogs; a closed or modal one
  // drops out of the list.
  plugin_dialog_names.clear();
  for (const extensions::SurfaceEntry& surface : presentation.plugin_surfaces) {
    if (surface.kind == extensions::SurfaceKind::kDialog && !surface.modal && surface.open) {
      plugin_dialog_names.push_back(PluginWindowName(surface));
    }
  }
  widget_gallery.Draw(presentation);
  dialogs.Draw(presentation, actions, overlay_min, overlay_max, pixel_scale);
  detail::DrawAboutDialog(about_requested);
  detail::DrawApplicationErrorModal(last_error_serial, presentation);
  welcome.Draw(presentation, actions);
  // The recovery window fills a list of its own action type, so the entries are moved over into
  // the general list afterwards.
  std::vector<application::ResolveRecoveryAction> resolutions;
  recovery.Draw(resolutions);
  for (application::ResolveRecoveryAction& resolution : resolutions) actions.emplace_back(std::move(resolution));
  script_console.Draw(presentation, actions);
  script_editor.Draw(detail::ScriptAvailabilityOf(presentation), presentation.last_script_run, file_dialogs, actions);
  feedback.Draw();
  // Yields a value only when the address was changed, so unchanged frames add no action.
  if (std::optional<std::string> email = feedback.TakeChangedEmail()) {
    actions.emplace_back(application::SetFeedbackEmailAction{.email = std::move(*email)});
  }
  // Stays last so that the windows drawn above are already in place when the modals are brought
  // forward.
  KeepModalsInFront();
}

void Gui::Data::RouteFileDialogResult(std::vector<application::Action>& actions) {
  // Looks at the kind before taking the result, so a kind not named here stays with the dialogs
  // for another reader. Without a result the optional is empty, equals none of the kinds and both
  // branches are skipped; that also means TakeResult is dereferenced only when a result was seen.
  if (const std::optional<FileDialogKind> kind = file_dialogs.PeekResultKind();
      kind == FileDialogKind::kChooseTexture || kind == FileDialogKind::kImportMaterial ||
      kind == FileDialogKind::kExportMaterial) {
    materials.HandleFileDialogResult(*file_dialogs.TakeResult());
  } else if (kind == FileDialogKind::kOpenScript || kind == FileDialogKind::kSaveScript) {
    script_editor.HandleFileDialogResult(*file_dialogs.TakeResult(), actions);
  }
}

}  // namespace gui
