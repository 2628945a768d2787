// Which window events the interface keeps from the 3D view: Escape on menus and panels, the keys of the pane the user
// chose, modal popups and presses over its windows.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <string_view>

#include "detail/GuiData.h"
#include "detail/WelcomeScreen.h"
#include "platform/WindowEvent.h"

namespace gui {

bool Gui::Data::MenuOpenOnTop() const {
  if (context == nullptr || context->OpenPopupStack.empty()) return false;
  const ImGuiWindow* top = context->OpenPopupStack.back().Window;
  return top != nullptr && (top->Flags & ImGuiWindowFlags_ChildMenu) != 0;
}

bool Gui::Data::PaneHasKeys() const {
  // Menus close at the next key and leave it to the 3D view; the menu bar gives its keys back (ReleaseBarKeys).
  if (!pane_chosen || context == nullptr || context->NavWindow == nullptr || !context->IO.NavActive) return false;
  return context->OpenPopupStack.empty() && std::string_view(context->NavWindow->RootWindow->Name) != "##MainMenuBar";
}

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

bool Gui::Data::ModalPopupOpen() const {
  if (context == nullptr) return false;
  for (const ImGuiPopupData& popup : context->OpenPopupStack) {
    if (popup.Window != nullptr && (popup.Window->Flags & ImGuiWindowFlags_Modal) != 0) return true;
  }
  return false;
}

bool Gui::HandleEvent(const platform::WindowEvent& event) {
  using platform::EventType;
  Data& data = *data_;
  if (event.type == EventType::kFilesDropped) {
    // A drop answers the Welcome screen: the file opens or is imported.
    if (data.context != nullptr) ImGui::SetCurrentContext(data.context);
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
  // A click gives the keys to the window under the pointer, or back to the 3D view outside every window. The window
  // is found where the press happened: the last frame's hover may lie at a point the pointer has left since, and
  // keys that follow the press before the next frame go to the view, unless a popup holds them.
  if (event.type == EventType::kMouseDown) {
    data.pane_chosen = LiesUnder(event);
    if (!data.pane_chosen && data.context->OpenPopupStack.empty()) data.keys_handed_back = true;
  }
  // A shortcut run while a menu is open closes it too; a modifier alone is only the start of one.
  const bool modifier = event.key_code >= GLFW_KEY_LEFT_SHIFT && event.key_code <= GLFW_KEY_RIGHT_SUPER;
  if (event.type == EventType::kKeyDown && !modifier && data.MenuOpenOnTop()) data.close_menus = true;
  data.input.Feed(event, ImGui::GetIO());
  if (!data.loading) return false;
  // Escape goes on to the session, which drops an import the user no longer waits for.
  if (event.type == EventType::kKeyDown || event.type == EventType::kKeyUp) return event.key_code != GLFW_KEY_ESCAPE;
  return platform::IsUserInput(event.type);
}

bool Gui::CoversWindow() const {
  return data_->loading;
}

bool Gui::IsModalActive() const {
  return data_->loading || data_->file_dialogs.IsOpen() || data_->feedback.IsOpen() || data_->ModalPopupOpen();
}

InputCapture Gui::GetInputCapture() const {
  if (data_->context == nullptr) return {};
  if (data_->file_dialogs.IsOpen()) return {.mouse = true, .keyboard = true};
  const ImGuiIO& io = data_->context->IO;
  // Handed back by Escape or a click outside every window: the interface's own state follows only with the next frame.
  const bool pane = data_->PaneHasKeys() && !data_->keys_handed_back;
  const bool interface_keys = io.WantCaptureKeyboard && !data_->keys_handed_back;
  return {.mouse = io.WantCaptureMouse, .keyboard = interface_keys || pane || data_->keyboard_shortcuts.IsCapturing()};
}

bool Gui::LiesUnder(const platform::WindowEvent& event) const {
  const Data& data = *data_;
  if (data.context == nullptr) return false;
  const ImVec2 point{event.mouse_x / data.pixel_scale, event.mouse_y / data.pixel_scale};
  return std::ranges::any_of(data.context->Windows, [&point](const ImGuiWindow* window) {
    constexpr ImGuiWindowFlags kNotOwnWindow = ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_NoMouseInputs;
    return window->Active && !window->Hidden && (window->Flags & kNotOwnWindow) == 0 && window->Rect().Contains(point);
  });
}

bool Gui::TakesPress(const platform::WindowEvent& event) const {
  const Data& data = *data_;
  if (data.context == nullptr) return false;
  if (data.file_dialogs.IsOpen()) return true;
  const ImGuiContext& context = *data.context;
  if (!context.OpenPopupStack.empty() || context.ActiveId != 0) return true;
  const ImGuiIO& io = context.IO;
  for (size_t button = 0; button < std::size(io.MouseDown); ++button) {
    if (io.MouseDown[button] && io.MouseDownOwned[button]) return true;
  }
  return LiesUnder(event);
}

}  // namespace gui
