// The interface's state between frames: its settings, command registry, panels, windows and dialogs, which the Gui
// object's files share.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/actions/Action.h"
#include "application/commands/CommandRegistry.h"
#include "application/commands/CommandSearch.h"
#include "application/presentation/PresentationState.h"
#include "detail/CommandPalette.h"
#include "detail/CursorChoice.h"
#include "detail/EventInput.h"
#include "detail/ExtensionsWindow.h"
#include "detail/FeedbackWindow.h"
#include "detail/FrameDialogs.h"
#include "detail/InformationWindows.h"
#include "detail/InterfaceCommands.h"
#include "detail/KeyboardShortcutsWindow.h"
#include "detail/LayersPanel.h"
#include "detail/MainMenu.h"
#include "detail/ModelSettingsPanel.h"
#include "detail/NotificationBubble.h"
#include "detail/OutlinerPanel.h"
#include "detail/PanelOpenStates.h"
#include "detail/PropertiesPanel.h"
#include "detail/RecoveryDialog.h"
#include "detail/RightColumn.h"
#include "detail/ScenesPanel.h"
#include "detail/SoftenEdgesPanel.h"
#include "detail/ToolImages.h"
#include "detail/ViewControls.h"
#include "detail/ViewportContextMenu.h"
#include "detail/WelcomeScreen.h"
#include "detail/WidgetGallery.h"
#include "gui/FileDialogs.h"
#include "gui/GlTextureUploader.h"
#include "gui/Gui.h"
#include "gui/IconAtlas.h"
#include "gui/ImUpdates.h"
#include "gui/PluginImageCache.h"
#include "gui/PluginSurfaces.h"
#include "materials/MaterialsWindow.h"
#include "scripts/detail/ImScriptConsole.h"
#include "scripts/detail/ImScriptEditor.h"
#include "sun/SunPanel.h"

namespace gui {

// The right column's panels of one frame; what they draw refers to the frame's presentation and actions.
struct FramePanels {
  std::array<detail::ColumnPanel, 5> upper;
  std::array<detail::ColumnPanel, 4> lower;
};

struct Gui::Data {
  Data();
  ~Data();

  void RegisterCommands();
  void HandleMenuRequest(MenuRequest request);
  // The feedback window waits for the screenshot the host captures after the action.
  void RequestFeedback(std::vector<application::Action>& actions);
  [[nodiscard]] detail::InterfaceCommandContext CommandContext();
  // Binds nothing unless something reads the bound commands this frame.
  detail::MainMenuContext GetMainMenuContext(const std::optional<AutomationPresentation>& automation);
  void DrawCommandWindows(const application::PresentationState& presentation,
                          std::vector<application::Action>& actions);
  // Follows the model in the panels that keep rows and returns the right column's panels of this frame.
  [[nodiscard]] FramePanels PrepareColumn(const application::PresentationState& presentation,
                                          std::vector<application::Action>& actions);
  // The backdrop colour window, the tool bar, the command windows and the status bar.
  void DrawBars(const application::PresentationState& presentation, std::vector<application::Action>& actions);
  // What floats over the 3D view: the shading toggle, the update notice, the tip, the notification and the
  // Extensions window, drawn before the right column.
  void DrawViewOverlays(const application::PresentationState& presentation, ImVec2 overlay_min, ImVec2 overlay_max,
                        const application::ViewportRect& viewport, std::vector<application::Action>& actions);
  // The floating windows and dialogs over the 3D view.
  void DrawFloatingWindows(const application::PresentationState& presentation, ImVec2 overlay_min, ImVec2 overlay_max,
                           std::vector<application::Action>& actions);
  // Image and material files chosen for the Materials panel, and script files for the editor, are their own; the
  // rest stay for the program.
  void RouteFileDialogResult(std::vector<application::Action>& actions);
  void RunQueuedRequests(const application::PresentationState& presentation, std::vector<application::Action>& actions);
  [[nodiscard]] bool ModalPopupOpen() const;
  // The popup in front is a menu of the menu bar or one of its submenus.
  [[nodiscard]] bool MenuOpenOnTop() const;
  // A panel or window (not a bar or menu) has the keyboard for its controls: Tab, arrows, Space, Enter.
  [[nodiscard]] bool PaneHasKeys() const;
  // ... and no field is being edited there: Escape hands the keys back to the 3D view.
  [[nodiscard]] bool PanelHasKeys() const;
  void ReleaseBarKeys();

  GuiOptions options;
  std::string state_file;
  EnvironmentSettings environment;
  theme::ThemeMode theme_mode = theme::ThemeMode::kDark;
  bool system_light = false;
  bool reapply_theme = false;
  application::CommandRegistry registry;
  std::optional<std::string> pending_run;
  std::optional<std::string> pending_search;
  std::optional<CommandOutcome> command_result;
  std::optional<application::ViewportRect> viewport_rect;
  ImGuiContext* context = nullptr;
  bool loading = false;
  float pixel_scale = 1.0f;
  // The content scale the atlas's fonts were baked at.
  float fonts_scale = 1.0f;
  uint64_t last_error_serial = 0;
  // Escape asked to close the open menus; done at the start of the next frame.
  bool close_menus = false;
  // Escape, or a click outside every window, gave the keys back to the 3D view during this frame.
  bool keys_handed_back = false;
  // The window names of the plugins' open floating dialogs, as last drawn.
  std::vector<std::string> plugin_dialog_names;
  // The user clicked into a panel or window. Only then does it take the keys: a window that merely appeared (a
  // panel at start, a dialog's parent) must not keep the tools' letters from the 3D view.
  bool pane_chosen = false;
  detail::EventInput input;
  detail::BackdropColorWindow backdrop_color;
  // Before the dialogs, which give their thumbnail textures back to it.
  GlTextureUploader uploader;
  FileDialogs file_dialogs{&uploader};
  // Its previews give their textures back to the uploader too.
  ImMaterials materials{&uploader};
  // Published while the interface lives, for the plugin widgets it draws.
  PluginImageCache plugin_images{&uploader};
  PluginDialogStack plugin_dialogs;
  detail::ImExtensions extensions;
  detail::NotificationBubble notification;
  application::CustomShortcuts custom_shortcuts;
  // The menu commands bound in this frame, read by the shortcuts, their window and the palette.
  std::vector<MenuCommand> menu_commands;
  detail::KeyboardShortcutsWindow keyboard_shortcuts;
  detail::CommandPalette palette;
  detail::ViewportContextMenuState context_menu;
  detail::ImFeedback feedback{uploader};
  std::optional<IconAtlas> icons;
  detail::ToolImages tool_images;
  detail::FrameDialogs dialogs;
  detail::RecoveryDialog recovery;
  ImUpdates updates;
  std::optional<bool> recovery_files;
  std::optional<bool> usage_statistics;
  bool about_requested = false;
  bool diagnostics_open = false;
  // The remembered panels' open flags, registered in this order; each panel's window reads its own.
  bool properties_open = true;
  bool materials_open = false;
  bool outliner_open = true;
  bool scenes_open = false;
  bool layers_open = false;
  bool sun_open = false;
  bool soften_edges_open = false;
  detail::ImModelSettings model_settings;
  detail::ImSun sun;
  detail::ImOutliner outliner;
  detail::ImScenes scenes;
  detail::ImLayers layers;
  detail::ImSoftenEdges soften_edges;
  detail::ImProperties properties;
  // Its menu entry waits for scripting, whose menu offers it.
  detail::ImWidgetGallery widget_gallery;
  detail::ImScriptConsole script_console;
  detail::ImScriptEditor script_editor;
  uint64_t seen_properties_focus = 0;
  detail::PanelOpenStates panel_states;
  detail::RightColumn right_column;
  detail::WelcomeScreen welcome;
  // The framebuffer of the last frame and the largest image side the device takes, for the export sizes.
  int32_t frame_width = 0;
  int32_t frame_height = 0;
  int32_t largest_side = 8192;
  // The cursor last set, so that an unchanged one is not set again every frame.
  std::optional<detail::WindowCursor> applied_cursor;
  // Dear ImGui keeps the pointer of the clipboard text it asked for until its next request.
  std::string clipboard;
};

}  // namespace gui
