/*
 * Runs the program's Dear ImGui interface: it turns window events into interface input, draws the
 * bars, panels and dialogs of each frame, and hands back what the user asked for as a list of
 * application actions. HandleEvent feeds the input between frames; a frame is then NewFrame, Draw
 * and Render, in that order. The state lives in Gui::Data, which the menus, shortcuts, commands
 * and panels share, so a request from one of them often only sets a flag that a later step of the
 * same or the next frame acts on. Initialize makes the ImGui context and Shutdown destroys it;
 * without one, the three frame steps return at once.
 */
#include "gui/Gui.h"

#include <backends/imgui_impl_opengl3.h>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include "application/CommandSearch.h"
#include "application/FileCommands.h"
#include "application/PresentationState.h"
#include "application/ToolCommands.h"
#include "detail/ApplicationModals.h"
#include "detail/CommandPalette.h"
#include "detail/CursorChoice.h"
#include "detail/CustomShortcuts.h"
#include "detail/DockLayout.h"
#include "detail/EventInput.h"
#include "detail/ExtensionsWindow.h"
#include "detail/FeedbackWindow.h"
#include "detail/FloatingPlacement.h"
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
#include "detail/Settling.h"
#include "detail/SoftenEdgesPanel.h"
#include "detail/StatusBar.h"
#include "detail/ToolIcons.h"
#include "detail/ToolImages.h"
#include "detail/Toolbar.h"
#include "detail/ViewControls.h"
#include "detail/ViewOverlays.h"
#include "detail/ViewportContextMenu.h"
#include "detail/WelcomeScreen.h"
#include "detail/WidgetGallery.h"
#include "foundation/services/FeedbackSender.h"
#include "gui/FileDialogs.h"
#include "gui/GlTextureUploader.h"
#include "gui/IconAtlas.h"
#include "gui/ImUpdates.h"
#include "gui/PluginImageCache.h"
#include "gui/PluginSurfaces.h"
#include "gui/Theme.h"
#include "gui/Widgets.h"
#include "interchange/materiallibrary/Library.h"
#include "materials/MaterialsWindow.h"
#include "platform/Window.h"
#include "platform/WindowEvent.h"
#include "scripts/detail/ImScriptConsole.h"
#include "scripts/detail/ImScriptEditor.h"
#include "services/Preferences.h"
#include "services/updates/UpdateService.h"
#include "sun/SunPanel.h"

namespace gui {

namespace {

// The caret blinks at a pace a frame this often shows well enough.
constexpr double kCaretBlinkSeconds = 0.4;
// Tooltips that wait for the pointer to rest over an item appear within this long.
constexpr float kLongestTooltipDelay = 1.0f;
// While such a tooltip may still come, RestLimit keeps frames at most this far apart, so it shows
// up to a tenth of a second late.
constexpr double kTooltipWaitSeconds = 0.1;

// Bakes the interface fonts again at the current content scale, replacing the atlas's texture once it was made.
void RebakeFonts() {
  ImGuiIO& io = ImGui::GetIO();
  // Before the first frame the backend has made no texture yet; it then builds one from the new
  // fonts by itself, so only an existing one is replaced here.
  const bool uploaded = io.Fonts->TexID != nullptr;
  if (uploaded) ImGui_ImplOpenGL3_DestroyFontsTexture();
  io.Fonts->Clear();
  theme::LoadFonts();
  if (uploaded) ImGui_ImplOpenGL3_CreateFontsTexture();
}

}  // namespace

// The address of this object and of its members is held by the registered commands, the panel
// states, the plugin image cache pointer and ImGui's clipboard callback. It must therefore stay
// where it was made, which the unique pointer in Gui sees to.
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
  // Set from anywhere and acted on by NewFrame, so that the style does not change halfway through
  // a frame.
  bool reapply_theme = false;
  application::CommandRegistry registry;
  // At most one of the pending run and search is set, as each request clears the other.
  // RunQueuedRequests answers it in the next Draw that is not loading.
  std::optional<std::string> pending_run;
  std::optional<std::string> pending_search;
  // Empty from the moment of a request until it was answered, which lets a caller poll for the
  // outcome.
  std::optional<CommandOutcome> command_result;
  // In interface units, as laid out by the last full Draw. It keeps its old value while a project
  // loads, because Draw then returns before the layout.
  std::optional<application::ViewportRect> viewport_rect;
  // Null before Initialize and after Shutdown; the methods of Gui test it to learn whether the
  // interface exists.
  ImGuiContext* context = nullptr;
  // Copied from the presentation by each Draw, because HandleEvent and ApplyCursor run without a
  // presentation.
  bool loading = false;
  float pixel_scale = 1.0f;
  // The content scale the atlas's fonts were baked at.
  float fonts_scale = 1.0f;
  uint64_t last_error_serial = 0;
  // Escape asked to close the open menus; done at the start of the next frame.
  bool close_menus = false;
  // Escape gave a panel's keys back to the 3D view during this frame.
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
  // Filled only between Initialize and Shutdown, since it works with the uploader and so needs the
  // OpenGL context.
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
  // The last focus serial acted on; Draw compares it with the presentation's to notice a new wish
  // to see the Properties panel.
  uint64_t seen_properties_focus = 0;
  detail::PanelOpenStates panel_states;
  detail::RightColumn right_column;
  detail::WelcomeScreen welcome;
  // The framebuffer of the last frame and the largest image side the device takes, for the export sizes.
  int32_t frame_width = 0;
  int32_t frame_height = 0;
  // Holds until Initialize asks the device for its real limit.
  int32_t largest_side = 8192;
  // The cursor last set, so that an unchanged one is not set again every frame.
  std::optional<detail::WindowCursor> applied_cursor;
  // Dear ImGui keeps the pointer of the clipboard text it asked for until its next request.
  std::string clipboard;
};

// Setting the current value again adds no action. The action carries all three settings, so the
// backdrop and its mode travel along unchanged.
void EnvironmentSettings::SetShading(int32_t value, std::vector<application::Action>& actions) {
  if (value == shading) return;
  shading = value;
  actions.emplace_back(application::SetEnvironmentAction{.mode = mode, .backdrop = backdrop, .shading = shading});
}

// Runs before there is an ImGui context, so nothing here may call into ImGui. The panel states
// keep pointers to the open flags, which Initialize then lets the state file fill.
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
  // Withdrawn only if it is still this one: another interface made in the meantime may have
  // published its own cache, which must stay.
  if (CurrentPluginImageCache() == &plugin_images) SetCurrentPluginImageCache(nullptr);
  // Done while the uploader, which takes the textures back, is still alive.
  plugin_images.Clear();
}

// The result points into this object and captures it, so it must not outlive it. The feedback and
// the 3D text requests are handled here because they need the actions or the presentation, which
// HandleMenuRequest does not get.
detail::InterfaceCommandContext Gui::Data::CommandContext() {
  return {.request =
              [this](MenuRequest request, const application::PresentationState& presentation,
                     std::vector<application::Action>& actions) {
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

// The first half of a round trip: the window is marked as wanted and the action goes out. The
// host's capture comes back through OfferFeedbackScreenshot, which opens the window with it.
void Gui::Data::RequestFeedback(std::vector<application::Action>& actions) {
  if (!feedback.CanOpen()) return;
  feedback.RequestOpen();
  actions.emplace_back(application::RequestFeedbackAction{});
}

// Each window command gets a callback that makes its menu entry anew. It reads the open flag at
// that moment, not at registration, so one registration serves the whole life of the interface.
void Gui::Data::RegisterCommands() {
  detail::RegisterInterfaceCommands(registry, CommandContext());
  registry.Add(detail::MakeMenuEntryCommand(
      "window.diagnostics", "Window", [this] { return detail::ImDiagnostics::GetMenuEntry(diagnostics_open); },
      "warnings,log"));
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

// Carries out a request that needs neither presentation nor actions. Most cases only open
// something or set a flag, so the effect shows when the next Draw reaches that window; this may
// therefore be called between frames, as OpenInterfaceWindow does.
void Gui::Data::HandleMenuRequest(MenuRequest request) {
  switch (request) {
    case MenuRequest::kApplyTheme:
      // NewFrame applies the theme, as part of the current frame may already be drawn in the old
      // one.
      reapply_theme = true;
      break;
    case MenuRequest::kBackdropColor:
      backdrop_color.Open();
      break;
    case MenuRequest::kKeyboardShortcuts:
      keyboard_shortcuts.Open();
      break;
    case MenuRequest::kCommandPalette:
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
      // The export dialogs start from the size of the last frame. The answer is not looked at, so
      // a request that the dialogs do not know either has no effect.
      dialogs.HandleRequest(request, frame_width, frame_height, largest_side);
      break;
  }
}

// Made anew for each Draw. The pointers and the callback reach the live state, while the open
// flags are as they were when this was called.
detail::MainMenuContext Gui::Data::GetMainMenuContext(const std::optional<AutomationPresentation>& automation) {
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

// Needs menu_commands as filled by this frame's menu bar, so it runs after it. Divide takes the
// same path as its menu entry, while the two panels are brought up directly in the right column.
void Gui::Data::DrawCommandWindows(const application::PresentationState& presentation,
                                   std::vector<application::Action>& actions) {
  detail::DrawViewportContextMenu(context_menu, presentation, registry,
                                  {.open_divide = [this] { HandleMenuRequest(MenuRequest::kDivide); },
                                   .open_soften_edges = [this] { right_column.Show(soften_edges_open); },
                                   .open_properties = [this] { right_column.Show(properties_open); }},
                                  actions);
  keyboard_shortcuts.Draw(menu_commands, custom_shortcuts, actions);
  palette.Draw(menu_commands, detail::EffectiveCustomShortcuts(menu_commands, custom_shortcuts));
}

// Runs what RequestCommandSearch or RequestCommandRun left behind. It needs a presentation and the
// list of actions, which exist only inside Draw, so the requests wait for it.
void Gui::Data::RunQueuedRequests(const application::PresentationState& presentation,
                                  std::vector<application::Action>& actions) {
  if (pending_search) {
    command_result =
        CommandOutcome{.text = application::SearchCommands(registry, presentation, *pending_search, custom_shortcuts),
                       .success = true};
    pending_search.reset();
  }
  if (!pending_run) return;
  std::string title;
  // The title is read before the command runs and can change what it describes. An unknown id
  // leaves it empty. Running "window.sun" with the title Sun, for instance, reports "Ran
  // window.sun (Sun)".
  if (const application::Command* command = registry.Find(*pending_run)) title = command->describe(presentation).title;
  const std::expected<void, std::string> ran = registry.Run(*pending_run, presentation, actions);
  command_result = ran ? CommandOutcome{.text = fmt::format("Ran {} ({})", *pending_run, title), .success = true}
                       : CommandOutcome{.text = ran.error(), .success = false};
  // Cleared after a failure too, or the command would be tried again in every frame.
  pending_run.reset();
}

// Only the last entry of the stack counts, as that is the popup in front. Its window is null from
// the opening until it is first drawn, so a menu opened in this moment does not count yet.
bool Gui::Data::MenuOpenOnTop() const {
  if (context == nullptr || context->OpenPopupStack.empty()) return false;
  const ImGuiWindow* top = context->OpenPopupStack.back().Window;
  return top != nullptr && (top->Flags & ImGuiWindowFlags_ChildMenu) != 0;
}

bool Gui::Data::PaneHasKeys() const {
  // Menus close at the next key and leave it to the 3D view; the menu bar gives its keys back (ReleaseBarKeys).
  if (!pane_chosen || context == nullptr || context->NavWindow == nullptr || !context->IO.NavActive) return false;
  // The root window is compared, so that a child window inside the menu bar counts as the bar.
  return context->OpenPopupStack.empty() && std::string_view(context->NavWindow->RootWindow->Name) != "##MainMenuBar";
}

// Stricter than PaneHasKeys, which also holds while a field is being edited. HandleEvent uses it
// to decide whether Escape may take the keys away.
bool Gui::Data::PanelHasKeys() const {
  // A field being edited, a modal dialog or a window that asked for the keys (a shortcut being recorded) keeps it,
  // and so does a plugin's floating dialog, which Escape closes.
  return PaneHasKeys() && context->ActiveId == 0 && !context->IO.WantCaptureKeyboard &&
         std::ranges::find(plugin_dialog_names, std::string_view(context->NavWindow->RootWindow->Name)) ==
             plugin_dialog_names.end();
}

void Gui::Data::ReleaseBarKeys() {
  // A closed menu gives the keys back to the menu bar, where the arrows and Space would open menus again: the 3D view
  // keeps them instead. The other bars take no keys at all.
  if (context == nullptr || context->NavWindow == nullptr || !context->OpenPopupStack.empty()) return;
  if (std::string_view(context->NavWindow->RootWindow->Name) == "##MainMenuBar") ImGui::FocusWindow(nullptr);
}

// Looks through the whole stack, not only at its end: with a drop-down list open inside a modal
// dialog, the list is the last entry and the dialog lies before it.
bool Gui::Data::ModalPopupOpen() const {
  if (context == nullptr) return false;
  for (const ImGuiPopupData& popup : context->OpenPopupStack) {
    if (popup.Window != nullptr && (popup.Window->Flags & ImGuiWindowFlags_Modal) != 0) return true;
  }
  return false;
}

Gui::Gui() : data_(std::make_unique<Data>()) {}

Gui::~Gui() {
  Shutdown();
}

// Needs a current OpenGL context. A further call while the interface exists only takes over the
// options. With persist, ImGui reads the state file and keeps writing it; without, the file is
// read at most once.
void Gui::Initialize(int32_t /*sample_count*/, GuiOptions options, const std::filesystem::path& state_file,
                     bool persist) {
  Data& data = *data_;
  data.options = options;
  if (data.context != nullptr) return;
  data.state_file = state_file.string();
  data.context = ImGui::CreateContext();
  ImGui::SetCurrentContext(data.context);
  ImGuiIO& io = ImGui::GetIO();
  // The program sets the window cursor itself. Tab, the arrows, Space and Enter move through and press the controls
  // of the panel that has the keys; the bars take none, and an open menu leaves the tools' letters to the view
  // (PaneHasKeys decides what the view does not get).
  io.ConfigFlags |=
      ImGuiConfigFlags_NoMouseCursorChange | ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavNoCaptureKeyboard;
  // ImGui takes plain function pointers, so these lambdas capture nothing; the string that keeps
  // the text reaches the second one through ClipboardUserData.
  io.SetClipboardTextFn = [](void*, const char* text) { platform::SetClipboardText(text); };
  io.GetClipboardTextFn = [](void* user_data) {
    std::string& clipboard = *static_cast<std::string*>(user_data);
    clipboard = platform::GetClipboardText();
    return clipboard.c_str();
  };
  io.ClipboardUserData = &data.clipboard;
  detail::EventInput::MapKeys(io);
  // Without this, ImGui would read and write its default imgui.ini in the working directory.
  io.IniFilename = nullptr;
  // The file browser's section must be known before the state file is read.
  data.file_dialogs.RegisterSettingsHandler();
  data.script_editor.RegisterSettingsHandler();
  data.panel_states.InstallIniHandler();
  data.right_column.InstallIniHandler();
  if (!data.state_file.empty()) {
    if (persist) {
      // ImGui keeps only the pointer, so state_file must not change or go away while the context
      // lives.
      io.IniFilename = data.state_file.c_str();
    } else if (std::filesystem::exists(state_file)) {
      // An automated session reads the layout once and leaves the user's file as it was.
      ImGui::LoadIniSettingsFromDisk(data.state_file.c_str());
    }
  }
  theme::ApplyDefault();
  theme::LoadFonts();
  // Remembered so that the first NewFrame bakes the fonts again only if the window's scale turns
  // out to differ.
  data.fonts_scale = theme::ContentScale();
  // The backend's shaders are compiled for this GLSL version, which needs OpenGL 4.1 or later.
  ImGui_ImplOpenGL3_Init("#version 410 core");
  data.largest_side = GlTextureUploader::LargestSide();
  // Made after the backend is ready, and published only once the tool icons are registered in it.
  data.icons.emplace(data.uploader);
  detail::RegisterToolIcons(*data.icons);
  SetActiveIconAtlas(&*data.icons);
}

// Needs the OpenGL context to be current still, for the textures are deleted here. After an
// explicit call the destructor's own call finds no context and does nothing.
void Gui::Shutdown() {
  Data& data = *data_;
  if (data.context == nullptr) return;
  ImGui::SetCurrentContext(data.context);
  // The owners let go of their textures first; the uploader then deletes those together with any
  // that are still live. The other way round, the owners would hold names that OpenGL may already
  // have given to something else.
  data.file_dialogs.Reset();
  data.tool_images.Release();
  data.feedback.ReleaseTextures();
  data.plugin_images.Clear();
  // Withdrawn before the atlas is destroyed, so that the published pointer never dangles.
  SetActiveIconAtlas(nullptr);
  data.icons.reset();
  data.uploader.Shutdown();
  // Forgotten so that a later Initialize sets the cursor again, even to the same one.
  data.applied_cursor.reset();
  ImGui_ImplOpenGL3_Shutdown();
  // ImGui writes the state file a last time here when it has a file name. The panel states, the
  // right column and the other owners of settings sections must therefore still exist.
  ImGui::DestroyContext(data.context);
  data.context = nullptr;
}

// Begins a frame from the window's sizes and the events gathered since the last one. The fonts and
// the theme are brought up to date before ImGui::NewFrame, because the font atlas is locked from
// then until the frame is rendered.
void Gui::NewFrame(const FrameDescription& frame) {
  Data& data = *data_;
  if (data.context == nullptr) return;
  ImGui::SetCurrentContext(data.context);
  // A scale of zero or less, as for a window that has none yet, counts as 1.
  const float content_scale = frame.content_scale > 0.0f ? frame.content_scale : 1.0f;
  // Both are compared because the theme's scale is kept outside this object and may have moved
  // away from the one the fonts were baked at.
  if (content_scale != data.fonts_scale || content_scale != theme::ContentScale()) {
    theme::SetContentScale(content_scale);
    RebakeFonts();
    data.fonts_scale = content_scale;
    // The theme is applied again by the next step, still in this frame, so that it matches the
    // fonts just baked.
    data.reapply_theme = true;
  }
  if (data.reapply_theme) {
    data.reapply_theme = false;
    // The system's setting matters only in system mode: with system_light set, kSystem gives the
    // light theme while kDark stays dark.
    theme::Apply(data.theme_mode == theme::ThemeMode::kLight ||
                 (data.theme_mode == theme::ThemeMode::kSystem && data.system_light));
  }
  ImGuiIO& io = ImGui::GetIO();
  data.pixel_scale = frame.pixel_scale > 0.0f ? frame.pixel_scale : 1.0f;
  data.frame_width = frame.width;
  data.frame_height = frame.height;
  // ImGui lays out in window units, not pixels: a framebuffer of 2880 by 1800 at a pixel scale of
  // 2 gives a display of 1440 by 900. The framebuffer scale below turns this back into pixels for
  // rendering.
  io.DisplaySize = {static_cast<float>(frame.width) / data.pixel_scale,
                    static_cast<float>(frame.height) / data.pixel_scale};
  io.DisplayFramebufferScale = {data.pixel_scale, data.pixel_scale};
  // ImGui requires a time step above zero, so a frame without a measured duration counts as a
  // sixtieth of a second.
  io.DeltaTime = frame.duration > 0.0 ? static_cast<float>(frame.duration) : 1.0f / 60.0f;
  // Comes before ImGui::NewFrame, which reads the input state from io and works out clicks and key
  // presses from it.
  data.input.BeginFrame(io, data.pixel_scale);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  // ImGui::NewFrame has worked out the capture flags again by now, so GetInputCapture can rely on
  // them once more.
  data.keys_handed_back = false;
  // The flag is cleared as it is read, so one Escape closes the menus once. Modal dialogs under
  // the menu stay open.
  if (std::exchange(data.close_menus, false)) ImGui::ClosePopupsExceptModals();
}

// Draws one frame between NewFrame and Render and returns the actions in the order they arose.
// While a project loads, only the questions, the tip's update and the loading dialog are handled.
// The order of the rest matters: commands are bound first, then the panels' flags settle, then the
// layout is computed from them, and only then are the panels drawn.
std::vector<application::Action> Gui::Draw(const application::PresentationState& presentation,
                                           const std::optional<AutomationPresentation>& automation) {
  Data& data = *data_;
  std::vector<application::Action> actions;
  if (data.context == nullptr) return actions;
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
  // A queued command or search stays pending past this point and runs once loading has ended.
  if (data.loading) return actions;

  // Comes before the queued requests, so that a run can name a tool or plugin command that arrived
  // with this presentation.
  application::SyncToolAndPluginCommands(data.registry, presentation);
  data.RunQueuedRequests(presentation, actions);
  data.plugin_images.Sweep();
  // The background draw list lies behind every window, so panels and dialogs cover these images.
  DrawOverlayImages(data.plugin_images, presentation.overlay_images, *ImGui::GetBackgroundDrawList());
  detail::DrawScreenLabels(presentation);
  detail::DrawHoverTip(presentation);

  const detail::MainMenuContext menu_context = data.GetMainMenuContext(automation);
  // Fills menu_commands, which the shortcuts, their window and the palette read further down, so
  // it has to be drawn before them.
  detail::DrawMainMenuBar(presentation, menu_context, actions, data.menu_commands);
  // The changed shortcuts go out as an action only if something was migrated, so the usual frame
  // sends none.
  if (detail::MigrateCustomShortcutKeys(data.menu_commands, data.custom_shortcuts)) {
    actions.emplace_back(application::SetCustomShortcutsAction{.shortcuts = data.custom_shortcuts});
  }
  // The interface's own shortcuts rest while something else wants the keys. While a shortcut is
  // being recorded, for instance, the pressed keys would otherwise run the command they already
  // belong to.
  if (!data.ModalPopupOpen() && !data.file_dialogs.IsOpen() && !data.keyboard_shortcuts.IsCapturing() &&
      !data.feedback.IsOpen() && !data.script_editor.IsFocused())
    detail::HandleInterfaceShortcuts(presentation, menu_context, data.menu_commands, actions);

  data.scenes.Follow(presentation, data.scenes_open);
  if (data.welcome.TakeScenesRequest()) data.scenes_open = true;
  data.layers.Follow(presentation.model_serial, detail::LayerRows(presentation), data.layers_open);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // Each entry ties a title to the flag that opens the panel and to the function that draws it.
  // The functions hold references to this call's arguments and locals, so the arrays must not be
  // kept beyond Draw; right_column.Draw uses them near its end.
  const std::array<detail::ColumnPanel, 5> upper_panels{
      detail::ColumnPanel{.title = detail::kOutlinerTitle,
                          .open = &data.outliner_open,
                          .draw = [&] { data.outliner.DrawContent(presentation, actions); }},
      detail::ColumnPanel{.title = detail::kDiagnosticsTitle,
                          .open = &data.diagnostics_open,
                          .draw = [&presentation] { detail::ImDiagnostics::DrawContent(presentation); }},
      detail::ColumnPanel{.title = detail::kScenesTitle,
                          .open = &data.scenes_open,
                          .draw = [&] { data.scenes.DrawContent(presentation, actions); }},
      detail::ColumnPanel{.title = detail::kLayersTitle,
                          .open = &data.layers_open,
                          .draw = [&] { data.layers.DrawContent(presentation, actions); }},
      detail::ColumnPanel{.title = detail::kModelSettingsTitle, .open = &data.model_settings.open, .draw = [&] {
                            data.model_settings.DrawContent(presentation, actions);
                          }}};
  // Any difference counts, not only a rise, and the new serial is stored at once. With 3 seen and
  // 4 presented, the exchange returns 3 and the panel is shown; in the next frame 4 meets 4 and
  // nothing happens, so the user can close the panel again.
  if (std::exchange(data.seen_properties_focus, presentation.properties_focus_serial) !=
      presentation.properties_focus_serial) {
    data.right_column.Show(data.properties_open);
    data.properties.RequestFocus();
  }
  // A closed panel does not draw its content, so the end of its preview has to be seen to from
  // outside.
  data.sun.EndPreviewIfClosed(data.sun_open, actions);
  if (data.materials.Update(presentation, data.materials_open, actions)) data.right_column.Show(data.materials_open);
  // A shading of 1 is the physically based one, as ApplyPreferences sets it.
  data.materials.SetPbrShading(data.environment.shading == 1);
  const std::array<detail::ColumnPanel, 4> lower_panels{
      detail::ColumnPanel{.title = detail::kPropertiesTitle,
                          .open = &data.properties_open,
                          .draw =
                              [&] {
                                data.properties.DrawContent(presentation, actions);
                                // The sections that plugins add follow the program's own inside
                                // the same panel.
                                DrawPluginPropertiesSections(presentation, actions);
                              }},
      detail::ColumnPanel{.title = kMaterialsTitle,
                          .open = &data.materials_open,
                          .draw = [&] { data.materials.DrawContent(presentation, data.file_dialogs, actions); }},
      detail::ColumnPanel{.title = detail::kSunTitle,
                          .open = &data.sun_open,
                          .draw =
                              [&data, &presentation, &actions] {
                                data.sun.DrawContent(
                                    presentation, data.registry,
                                    detail::ToolIconTexture(static_cast<tools::ToolKind>(presentation.sun_tool_kind),
                                                            theme::Scaled(kIconButtonIconSize)),
                                    actions);
                              }},
      detail::ColumnPanel{.title = detail::kSoftenEdgesTitle, .open = &data.soften_edges_open, .draw = [&] {
                            data.soften_edges.DrawContent(presentation, actions);
                          }}};
  // Uses the open flags as they stand now. A panel opened further down, such as the model settings
  // from the status bar, gets its place in the layout with the next frame.
  const detail::DockLayout layout = detail::ComputeDockLayout(
      display.x, display.y, ImGui::GetFrameHeight(), detail::RightColumn::OpenPanes(upper_panels, lower_panels),
      data.right_column.Split(), theme::ContentScale());
  data.viewport_rect = layout.viewport;
  data.backdrop_color.Draw(data.environment, actions);

  detail::DrawToolbar(
      presentation, data.registry,
      [](tools::ToolKind kind) { return detail::ToolIconTexture(kind, theme::Scaled(kIconButtonIconSize)); }, actions);
  data.DrawCommandWindows(presentation, actions);
  detail::StatusBarResult status;
  if (const std::string& notice = StatusNotice(); !notice.empty()) {
    // The notice goes into a copy, so that it replaces the guidance in the status bar only and the
    // other windows see the presentation as it came.
    application::PresentationState shown = presentation;
    shown.guidance = notice;
    shown.status_is_error = true;
    status = detail::DrawStatusBar(shown, data.feedback.CanOpen());
  } else {
    status = detail::DrawStatusBar(presentation, data.feedback.CanOpen());
  }
  if (status.units) data.right_column.Show(data.model_settings.open);
  if (status.feedback) data.RequestFeedback(actions);
  const ImVec2 origin = ImGui::GetMainViewport()->Pos;
  // The layout counts from the corner of the display, while windows are placed from the main
  // viewport's origin. With the origin at (10, 20) and a view at (50, 60) that is 900 wide, the
  // overlay area starts at (60, 80) and ends at x 960.
  const ImVec2 overlay_min = {origin.x + layout.viewport.x, origin.y + layout.viewport.y};
  const ImVec2 overlay_max = {overlay_min.x + layout.viewport.width, overlay_min.y + layout.viewport.height};
  detail::SetFloatingArea(ImRect(overlay_min, overlay_max));
  const float toggle_height = detail::DrawShadingToggle(overlay_min, overlay_max, data.environment, actions);
  // The update notice sits below the toggle.
  data.updates.Draw({overlay_min.x, overlay_min.y + toggle_height}, overlay_max);
  data.welcome.DrawTip(presentation, layout.viewport);
  data.notification.Draw(presentation, overlay_min, overlay_max);
  data.extensions.Draw(presentation, actions);
  data.right_column.Draw(layout, upper_panels, lower_panels);
  // Comes after the right column, where the Materials panel is drawn and may ask for this. The
  // panel itself hears of the new shading from the next frame's SetPbrShading.
  if (data.materials.TakeShowPbrRequest()) data.environment.SetShading(1, actions);
  DrawToolOptionsPanels(presentation, overlay_min, overlay_max, actions);
  DrawPluginWindows(data.plugin_dialogs, presentation, actions);
  // Gathered again in every frame, because HandleEvent runs between frames without a presentation
  // and PanelHasKeys needs these names there. Closed and modal dialogs are left out.
  data.plugin_dialog_names.clear();
  for (const extensions::SurfaceEntry& surface : presentation.plugin_surfaces) {
    if (surface.kind == plugins::SurfaceKind::kDialog && !surface.modal && surface.open) {
      data.plugin_dialog_names.push_back(PluginWindowName(surface));
    }
  }
  data.widget_gallery.Draw(presentation);
  data.dialogs.Draw(presentation, actions, overlay_min, overlay_max, data.pixel_scale);
  detail::DrawAboutDialog(data.about_requested);
  detail::DrawApplicationErrorModal(data.last_error_serial, presentation);
  data.welcome.Draw(presentation, actions);
  std::vector<application::ResolveRecoveryAction> resolutions;
  data.recovery.Draw(resolutions);
  for (application::ResolveRecoveryAction& resolution : resolutions) actions.emplace_back(std::move(resolution));
  data.script_console.Draw(presentation, actions);
  data.script_editor.Draw(presentation, data.file_dialogs, actions);
  data.feedback.Draw();
  if (std::optional<std::string> email = data.feedback.TakeChangedEmail()) {
    actions.emplace_back(application::SetFeedbackEmailAction{.email = std::move(*email)});
  }
  data.file_dialogs.Draw();
  // Image and material files chosen for the Materials panel, and script files for the editor, are their own; the
  // rest go to the program.
  if (const std::optional<FileDialogKind> kind = data.file_dialogs.PeekResultKind();
      kind == FileDialogKind::kChooseTexture || kind == FileDialogKind::kImportMaterial ||
      kind == FileDialogKind::kExportMaterial) {
    data.materials.HandleFileDialogResult(*data.file_dialogs.TakeResult());
  } else if (kind == FileDialogKind::kOpenScript || kind == FileDialogKind::kSaveScript) {
    data.script_editor.HandleFileDialogResult(*data.file_dialogs.TakeResult(), actions);
  }
  if (automation && automation->show_pointer)
    detail::DrawAutomationPointer(automation->pointer_x, automation->pointer_y);
  // ImGui does not know that the open flags belong to its state file, so it has to be told that
  // there is something to save.
  if (data.panel_states.NoteChanges()) ImGui::MarkIniSettingsDirty();
  // Last, when the menu bar and all popups were drawn and a menu closed in this frame has left the
  // stack.
  data.ReleaseBarKeys();
  return actions;
}

// Ends the frame that NewFrame began. Released textures are deleted only after the draw data was
// rendered, because that data may still name them.
void Gui::Render() {
  Data& data = *data_;
  if (data.context == nullptr) return;
  ImGui::SetCurrentContext(data.context);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  data.uploader.DestroyReleased();
}

// True means that the event was used up and must go no further. False does not mean that the
// interface ignores it: it was usually fed to ImGui as well, and GetInputCapture and TakesPress
// tell whether the 3D view may act on it.
bool Gui::HandleEvent(const platform::WindowEvent& event) {
  using platform::EventType;
  Data& data = *data_;
  if (event.type == EventType::kFilesDropped) {
    // A drop answers the Welcome screen: the file opens or is imported.
    if (data.context != nullptr) ImGui::SetCurrentContext(data.context);
    // After the dismissal the popup stack is not asked, since the Welcome screen's own modal can
    // stay in it until the next frame and would refuse the very drop that answered it.
    if (data.welcome.IsRequested() || (data.context != nullptr && detail::IsWelcomeTopModal())) {
      data.welcome.Dismiss();
      return data.loading || data.file_dialogs.IsOpen();
    }
    return data.loading || data.file_dialogs.IsOpen() || data.ModalPopupOpen();
  }
  if (data.context == nullptr) return false;
  ImGui::SetCurrentContext(data.context);
  // A link's failure stays in the status line until the user goes on with something else.
  if ((event.type == EventType::kMouseDown || event.type == EventType::kKeyDown) && !data.welcome.IsOpen()) {
    data.welcome.ClearLinkNotice();
  }
  // Escape closes an open menu before anything else sees it.
  if (event.type == EventType::kKeyDown && event.key_code == GLFW_KEY_ESCAPE && data.MenuOpenOnTop()) {
    data.close_menus = true;
    // Returning before Feed keeps this Escape from ImGui too, so it does not also act on what lies
    // under the menu.
    return true;
  }
  // With no field being edited, Escape hands the keys of the panel that has them back to the 3D view, as a click in
  // the view does.
  if (event.type == EventType::kKeyDown && event.key_code == GLFW_KEY_ESCAPE && data.PanelHasKeys()) {
    ImGui::FocusWindow(nullptr);
    data.keys_handed_back = true;
    data.pane_chosen = false;
    return true;
  }
  // A click gives the keys to the window under the pointer, or back to the 3D view outside every window.
  if (event.type == EventType::kMouseDown) data.pane_chosen = data.context->HoveredWindow != nullptr;
  // A shortcut run while a menu is open closes it too; a modifier alone is only the start of one.
  const bool modifier = event.key_code >= GLFW_KEY_LEFT_SHIFT && event.key_code <= GLFW_KEY_RIGHT_SUPER;
  if (event.type == EventType::kKeyDown && !modifier && data.MenuOpenOnTop()) data.close_menus = true;
  data.input.Feed(event, ImGui::GetIO());
  // While loading, the keyboard and mouse are kept from the rest of the program; other events,
  // such as those about the window itself, pass through.
  if (!data.loading) return false;
  switch (event.type) {
    case EventType::kKeyDown:
    case EventType::kKeyUp:
      // Escape goes on to the session, which drops an import the user no longer waits for.
      return event.key_code != GLFW_KEY_ESCAPE;
    case EventType::kChar:
    case EventType::kMouseDown:
    case EventType::kMouseUp:
    case EventType::kMouseScroll:
    case EventType::kMouseMove:
    case EventType::kMouseEnter:
    case EventType::kMouseLeave:
      return true;
    default:
      return false;
  }
}

// Loading is counted by its flag and not only by its dialog, so the answer also holds in a frame
// where that dialog is not in the popup stack yet.
bool Gui::IsModalActive() const {
  return data_->loading || data_->file_dialogs.IsOpen() || data_->feedback.IsOpen() || data_->ModalPopupOpen();
}

InputCapture Gui::GetInputCapture() const {
  if (data_->context == nullptr) return {};
  // An open file dialog takes everything, whatever ImGui's flags from the last frame say.
  if (data_->file_dialogs.IsOpen()) return {.mouse = true, .keyboard = true};
  const ImGuiIO& io = data_->context->IO;
  // Handed back by Escape: the interface's own state follows only with the next frame.
  const bool pane = data_->PaneHasKeys() && !data_->keys_handed_back;
  // ImGui was told not to claim the keyboard for mere navigation (NavNoCaptureKeyboard), so a
  // panel that has the keys is added here by hand.
  return {.mouse = io.WantCaptureMouse,
          .keyboard = io.WantCaptureKeyboard || pane || data_->keyboard_shortcuts.IsCapturing()};
}

// Works on the windows as they were last drawn and turns the event's pixels into interface units
// first: at a pixel scale of 2, an event at (300, 200) is tested as (150, 100).
bool Gui::LiesUnder(const platform::WindowEvent& event) const {
  const Data& data = *data_;
  if (data.context == nullptr) return false;
  const ImVec2 point{event.mouse_x / data.pixel_scale, event.mouse_y / data.pixel_scale};
  return std::ranges::any_of(data.context->Windows, [&point](const ImGuiWindow* window) {
    // Child windows are skipped because the window around them is tested, and windows without
    // mouse input because a press goes through them to the view.
    constexpr ImGuiWindowFlags kNotOwnWindow = ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_NoMouseInputs;
    return window->Active && !window->Hidden && (window->Flags & kNotOwnWindow) == 0 && window->Rect().Contains(point);
  });
}

// Decides from the event's own position, while the mouse flag of GetInputCapture tells where the
// pointer was when the last frame began. An open popup or an item in use takes a press anywhere,
// even outside its window.
bool Gui::TakesPress(const platform::WindowEvent& event) const {
  const Data& data = *data_;
  if (data.context == nullptr) return false;
  if (data.file_dialogs.IsOpen()) return true;
  const ImGuiContext& context = *data.context;
  if (!context.OpenPopupStack.empty() || context.ActiveId != 0) return true;
  const ImGuiIO& io = context.IO;
  for (size_t button = 0; button < std::size(io.MouseDown); ++button) {
    // A button held since a press on the interface keeps a second button's press there too, even
    // if the pointer has been dragged out over the view.
    if (io.MouseDown[button] && io.MouseDownOwned[button]) return true;
  }
  return LiesUnder(event);
}

// False while input waits, the layout still moves or a file result has not been taken; RestLimit
// then asks for another frame at once. Without a context there is nothing to wait for.
bool Gui::IsSettled() const {
  const Data& data = *data_;
  if (data.context == nullptr) return true;
  return !data.input.Pending() && !detail::LayoutSettling(*data.context) &&
         !data.file_dialogs.PeekResultKind().has_value();
}

const std::string& Gui::StatusNotice() const {
  return data_->welcome.LinkNotice();
}

// The longest time in seconds the host may rest without drawing, if no event comes. Zero asks for
// a frame at once and infinity for none. The smallest need wins: a field being edited gives at
// most 0.4, and a freshly hovered item beside it brings that down to 0.1.
double Gui::RestLimit() const {
  const Data& data = *data_;
  if (data.context == nullptr) return std::numeric_limits<double>::infinity();
  if (!IsSettled()) return 0.0;
  const ImGuiContext& context = *data.context;
  double limit = std::min(data.notification.RestLimit(context.Time), data.updates.SecondsUntilDue());
  if (context.IO.WantTextInput) limit = std::min(limit, kCaretBlinkSeconds);
  // The timer advances only as frames are drawn, so frames have to keep coming until the delay has
  // passed. After one second of hovering this need ends.
  if (context.HoveredIdPreviousFrame != 0 && context.HoveredIdTimer < kLongestTooltipDelay) {
    limit = std::min(limit, kTooltipWaitSeconds);
  }
  return limit;
}

std::optional<application::ViewportRect> Gui::ViewportRect() const {
  return data_->viewport_rect;
}

EnvironmentSettings Gui::Environment() const {
  return data_->environment;
}

// Reads the cursor ImGui wished for while drawing, so it belongs after Draw.
void Gui::ApplyCursor(const std::optional<application::ViewportCursor>& cursor) {
  Data& data = *data_;
  if (data.context == nullptr) return;
  ImGui::SetCurrentContext(data.context);
  const detail::WindowCursor wanted = data.tool_images.Resolve(
      detail::ChooseCursor(data.loading, data.context->IO.WantCaptureMouse, ImGui::GetMouseCursor(), cursor));
  if (data.applied_cursor == wanted) return;
  data.applied_cursor = wanted;
  // Zero stands for no custom cursor, and the standard shape is used instead. AppliedCustomCursor
  // returns zero in the same sense.
  if (wanted.custom != 0) {
    platform::SetCustomCursor(wanted.custom);
  } else {
    platform::SetStandardCursor(wanted.standard);
  }
}

uint32_t Gui::AppliedCustomCursor() const {
  return data_->applied_cursor ? data_->applied_cursor->custom : 0;
}

// No presentation is at hand here, so the requests that CommandContext answers itself, for
// feedback and for editing a 3D text, have no effect through this path.
void Gui::OpenInterfaceWindow(MenuRequest request) {
  data_->HandleMenuRequest(request);
}

void Gui::OfferWelcome() {
  if (data_->welcome.ShowOnStartup()) data_->welcome.Open(true);
}

// Takes over stored preferences without sending actions, which is why the shading is assigned
// directly and not through SetShading. A missing environment or theme leaves the current one; a
// missing address becomes empty, and a missing welcome choice counts as on.
void Gui::ApplyPreferences(const preferences::UserPreferences& preferences) {
  Data& data = *data_;
  if (preferences.environment) {
    data.environment.shading = preferences.environment->pbr ? 1 : 0;
    data.environment.mode = static_cast<int32_t>(preferences.environment->backdrop);
    data.environment.backdrop = preferences.environment->studioColor;
  }
  data.custom_shortcuts = preferences.shortcuts;
  data.feedback.SetEmail(preferences.feedbackEmail.value_or(""));
  data.recovery_files = preferences.recoveryFiles;
  data.welcome.SetShowOnStartup(preferences.showWelcome.value_or(true), true);
  if (preferences.theme && *preferences.theme != data.theme_mode) {
    data.theme_mode = *preferences.theme;
    data.reapply_theme = true;
  }
}

void Gui::SetRecoveryFiles(std::optional<bool> on) {
  data_->recovery_files = on;
}

void Gui::SetUsageStatistics(std::optional<bool> on) {
  data_->usage_statistics = on;
}

void Gui::SetUpdateService(std::unique_ptr<updates::UpdateService> service) {
  data_->updates.SetService(std::move(service));
}

void Gui::SetFeedbackSender(std::unique_ptr<services::FeedbackSender> sender, std::string platform) {
  Data& data = *data_;
  // Removed first so that a second call does not add the command twice. Without a sender it stays
  // away. The sender is tested before it is moved into the feedback window below.
  data.registry.Remove("help.feedback");
  if (sender) data.registry.Add(detail::MakeFeedbackCommand(data.CommandContext()));
  data.feedback.Configure(std::move(sender), std::move(platform));
}

// The second half of what RequestFeedback began. The capture may hold an error text in place of an
// image.
void Gui::OfferFeedbackScreenshot(std::expected<image::ImageBitmap, std::string> capture,
                                  std::filesystem::path document) {
  data_->feedback.Open(std::move(capture), std::move(document));
}

void Gui::ShowRecoveryEntries(std::vector<recovery::RecoveryListItem> entries) {
  data_->recovery.Offer(std::move(entries));
}

// Kept in every theme mode, so that a later switch to system mode finds the right value.
void Gui::SetSystemTheme(bool light) {
  if (light == data_->system_light) return;
  data_->system_light = light;
  data_->reapply_theme = true;
}

// Only notes the command; the next Draw that is not loading runs it and sets the result. A second
// request before that replaces the first, and the old result is dropped so that it is not taken
// for the new one.
void Gui::RequestCommandRun(std::string command_id) {
  data_->pending_run = std::move(command_id);
  data_->pending_search.reset();
  data_->command_result.reset();
}

void Gui::RequestCommandSearch(std::string query) {
  data_->pending_search = std::move(query);
  data_->pending_run.reset();
  data_->command_result.reset();
}

// The reference stays good while the interface lives, but its content changes with the next
// request.
const std::optional<CommandOutcome>& Gui::CommandResult() const {
  return data_->command_result;
}

bool Gui::OpenFileDialog(FileDialogRequest request) {
  return data_->file_dialogs.Open(std::move(request));
}

// Draw takes the results meant for the Materials panel and the script editor itself, so called
// after Draw this returns those of the other kinds.
std::optional<FileDialogResult> Gui::TakeFileDialogResult() {
  return data_->file_dialogs.TakeResult();
}

void Gui::SetMaterialLibrary(std::unique_ptr<materiallibrary::Library> library) {
  data_->materials.SetLibrary(std::move(library));
}

void Gui::ShowImportOptions(std::filesystem::path path, FileFormat format) {
  data_->dialogs.import_options.Open(std::move(path), std::move(format));
}

bool Gui::InterceptQuit() {
  return data_->script_editor.RequestExit();
}

}  // namespace gui
