// The interface's life around its frames: setting Dear ImGui up over the GL context and down again, starting each
// frame at the window's size and scale, and rendering it.
#include <backends/imgui_impl_opengl3.h>

#include <filesystem>
#include <utility>

#include "detail/GuiData.h"
#include "detail/ToolIcons.h"
#include "gui/theme/Theme.h"
#include "platform/Window.h"

namespace gui {

namespace {

// Bakes the interface fonts again at the current content scale, replacing the atlas's texture once it was made.
void RebakeFonts() {
  ImGuiIO& io = ImGui::GetIO();
  const bool uploaded = io.Fonts->TexID != nullptr;
  if (uploaded) ImGui_ImplOpenGL3_DestroyFontsTexture();
  io.Fonts->Clear();
  theme::LoadFonts();
  if (uploaded) ImGui_ImplOpenGL3_CreateFontsTexture();
}

}  // namespace

Gui::Gui() : data_(std::make_unique<Data>()) {}

Gui::~Gui() {
  Shutdown();
}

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
  io.SetClipboardTextFn = [](void*, const char* text) { platform::SetClipboardText(text); };
  io.GetClipboardTextFn = [](void* user_data) {
    std::string& clipboard = *static_cast<std::string*>(user_data);
    clipboard = platform::GetClipboardText();
    return clipboard.c_str();
  };
  io.ClipboardUserData = &data.clipboard;
  detail::EventInput::MapKeys(io);
  io.IniFilename = nullptr;
  // The file browser's section must be known before the state file is read.
  data.file_dialogs.RegisterSettingsHandler();
  data.script_editor.RegisterSettingsHandler();
  data.panel_states.InstallIniHandler();
  data.right_column.InstallIniHandler();
  if (!data.state_file.empty()) {
    if (persist) {
      io.IniFilename = data.state_file.c_str();
    } else if (std::filesystem::exists(state_file)) {
      // An automated session reads the layout once and leaves the user's file as it was.
      ImGui::LoadIniSettingsFromDisk(data.state_file.c_str());
    }
  }
  theme::ApplyDefault();
  theme::LoadFonts();
  data.fonts_scale = theme::ContentScale();
  ImGui_ImplOpenGL3_Init("#version 410 core");
  data.largest_side = GlTextureUploader::LargestSide();
  data.icons.emplace(data.uploader);
  detail::RegisterToolIcons(*data.icons);
  SetActiveIconAtlas(&*data.icons);
}

void Gui::Shutdown() {
  Data& data = *data_;
  if (data.context == nullptr) return;
  ImGui::SetCurrentContext(data.context);
  data.file_dialogs.Reset();
  data.tool_images.Release();
  data.feedback.ReleaseTextures();
  data.plugin_images.Clear();
  SetActiveIconAtlas(nullptr);
  data.icons.reset();
  data.uploader.Shutdown();
  data.applied_cursor.reset();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(data.context);
  data.context = nullptr;
}

void Gui::NewFrame(const FrameDescription& frame) {
  Data& data = *data_;
  if (data.context == nullptr) return;
  ImGui::SetCurrentContext(data.context);
  const float content_scale = frame.content_scale > 0.0f ? frame.content_scale : 1.0f;
  if (content_scale != data.fonts_scale || content_scale != theme::ContentScale()) {
    theme::SetContentScale(content_scale);
    RebakeFonts();
    data.fonts_scale = content_scale;
    data.reapply_theme = true;
  }
  if (data.reapply_theme) {
    data.reapply_theme = false;
    theme::Apply(data.theme_mode == theme::ThemeMode::kLight ||
                 (data.theme_mode == theme::ThemeMode::kSystem && data.system_light));
  }
  ImGuiIO& io = ImGui::GetIO();
  data.pixel_scale = frame.pixel_scale > 0.0f ? frame.pixel_scale : 1.0f;
  data.frame_width = frame.width;
  data.frame_height = frame.height;
  io.DisplaySize = {static_cast<float>(frame.width) / data.pixel_scale,
                    static_cast<float>(frame.height) / data.pixel_scale};
  io.DisplayFramebufferScale = {data.pixel_scale, data.pixel_scale};
  io.DeltaTime = frame.duration > 0.0 ? static_cast<float>(frame.duration) : 1.0f / 60.0f;
  data.input.BeginFrame(io, data.pixel_scale);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  data.keys_handed_back = false;
  if (std::exchange(data.close_menus, false)) ImGui::ClosePopupsExceptModals();
}

void Gui::Render() {
  Data& data = *data_;
  if (data.context == nullptr) return;
  ImGui::SetCurrentContext(data.context);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  data.uploader.DestroyReleased();
}

}  // namespace gui
