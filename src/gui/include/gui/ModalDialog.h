// The scope every modal dialog is drawn in: it places the popup, opens it, draws the right-aligned button row
// (accept, extra, cancel) and turns Enter and Escape into accept and cancel once the dialog has been focused for a
// whole frame. The owner opens the popup by its title (ImGui::OpenPopup) in the frame it decides to show it, then
// constructs the scope every frame and draws the content while it is open.
#pragma once

#include <imgui.h>

#include <optional>
#include <string>

namespace gui {

struct ModalDialogOptions {
  ImGuiWindowFlags windowFlags = ImGuiWindowFlags_AlwaysAutoResize;
  // The dialog's top-left corner goes 16 pixels right of and below this point.
  std::optional<ImVec2> anchor;
  // Without an anchor: the centre, else the centre of the main viewport.
  std::optional<ImVec2> center;
  ImGuiCond positionCondition = ImGuiCond_Appearing;
  // Limited to the main viewport's work area; 0 fits that axis.
  std::optional<ImVec2> size;
  ImGuiCond sizeCondition = ImGuiCond_Appearing;
  bool closable = false;
  // Enter and Escape act only while no widget is active.
  bool keysWaitForIdle = false;
};

struct DialogButtons {
  // None draws no accept button and leaves Enter without effect.
  std::optional<std::string> accept;
  bool acceptEnabled = true;
  bool enterAccepts = false;
  bool acceptCloses = true;
  std::optional<std::string> cancel;
  bool cancelEnabled = true;
  // Always enabled; never closes the popup.
  std::optional<std::string> extra;
};

struct DialogChoice {
  bool accept = false;
  bool cancel = false;
  bool extra = false;
};

// Draws the right-aligned row and reports which button was pressed.
DialogChoice DrawDialogButtons(const DialogButtons& buttons);

class ModalDialog {
 public:
  ModalDialog(const char* title, const ModalDialogOptions& options);
  ~ModalDialog();
  ModalDialog(const ModalDialog&) = delete;
  ModalDialog& operator=(const ModalDialog&) = delete;

  [[nodiscard]] bool IsOpen() const { return open_; }
  // The button row, or the keys when no button was pressed; closes on accept (when it closes) and on cancel.
  DialogChoice Buttons(const DialogButtons& buttons);
  // The choice from Enter and Escape alone, for dialogs that draw their own buttons; closes nothing.
  [[nodiscard]] DialogChoice Keys(const DialogButtons& buttons) const;
  // Closes the popup, at most once.
  void Close();
  // The title-bar close button was pressed.
  [[nodiscard]] bool CloseRequested() const { return !keep_open_; }

 private:
  bool open_ = false;
  bool keep_open_ = true;
  bool appearing_ = false;
  bool closed_ = false;
  bool focused_ = false;
  bool item_active_ = false;
  bool editing_multiline_ = false;
  bool nav_activating_ = false;
  bool keys_wait_for_idle_ = false;
};

// Closes the open popup with the id, and any opened above it, from outside it: it is not drawn again. Nothing
// happens when none is open.
void ClosePopup(ImGuiID id);

// Keeps the open modal popups, and the popups opened over them, in front of every other window: a window that first
// appears while a modal is open (the console showing a run's output) would be drawn over it, out of the pointer's
// reach. Called once a frame, after the frame's windows.
void KeepModalsInFront();

}  // namespace gui
