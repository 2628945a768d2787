// The modal dialog scope: placing and opening the popup, its button row, and Enter and Escape as answers.
#include "gui/ModalDialog.h"

#include <imgui_internal.h>

#include <algorithm>
#include <limits>

#include "detail/ChordInput.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui {
namespace {

// Wraps one modal popup in a scope: the constructor places and begins it, the caller draws the
// content and then the buttons, and the destructor ends it. The constructor records focus and
// active items before the content runs, and Enter and Escape are judged by that record. A clicked
// button goes before a key press; cancel closes the popup, and accept does so when the buttons ask
// for it. Two free functions work on the stack of open popups: one keeps modals above ordinary
// windows, the other closes a popup by id.
constexpr float kDialogButtonMinWidth = 110.0f;
constexpr float kAnchorOffset = 16.0f;
constexpr char kFocusedKey[] = "##ModalDialogFocused";

// A popup opened from the dialog, such as a combo list, does not count as the dialog, so a key
// pressed there does not answer it.
bool DialogWindowFocused() {
  return ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows | ImGuiFocusedFlags_NoPopupHierarchy);
}

bool KeyPressedOnce(ImGuiKey key) {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false);
}

// Text after a double hash is not drawn, so it is left out of the measure.
float DialogButtonWidth(const std::string& label) {
  return std::max(ImGui::CalcTextSize(label.c_str(), nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x,
                  theme::Scaled(kDialogButtonMinWidth));
}

}  // namespace

DialogChoice DrawDialogButtons(const DialogButtons& buttons) {
  DialogChoice choice;
  int count = 0;
  float total_width = 0.0f;
  for (const std::optional<std::string>* label : {&buttons.accept, &buttons.extra, &buttons.cancel}) {
    if (!label->has_value()) continue;
    ++count;
    total_width += DialogButtonWidth(**label);
  }
  if (count == 0) return choice;
  const ImGuiStyle& style = ImGui::GetStyle();
  // With the cursor at 8, 400 free, two buttons of 110 and a spacing of 8, the row starts at 8 +
  // 400 - 8 - 220 = 180. In a window too narrow for the row, the maximum below keeps it from
  // starting left of the cursor.
  const float right_aligned = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x -
                              static_cast<float>(count - 1) * style.ItemSpacing.x - total_width;
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right_aligned));

  bool first = true;
  if (buttons.accept) {
    BeginDisabledIf(!buttons.acceptEnabled);
    choice.accept =
        StyledButton(buttons.accept->c_str(), ButtonStyle::kPrimary, {DialogButtonWidth(*buttons.accept), 0});
    EndDisabledIf();
    first = false;
  }
  if (buttons.extra) {
    if (!first) ImGui::SameLine();
    choice.extra = StyledButton(buttons.extra->c_str(), ButtonStyle::kNormal, {DialogButtonWidth(*buttons.extra), 0});
    first = false;
  }
  if (buttons.cancel) {
    if (!first) ImGui::SameLine();
    BeginDisabledIf(!buttons.cancelEnabled);
    choice.cancel =
        StyledButton(buttons.cancel->c_str(), ButtonStyle::kNormal, {DialogButtonWidth(*buttons.cancel), 0});
    EndDisabledIf();
  }
  return choice;
}

ModalDialog::ModalDialog(const char* title, const ModalDialogOptions& options)
    : keys_wait_for_idle_(options.keysWaitForIdle) {
  const ImGuiViewport& viewport = *ImGui::GetMainViewport();
  if (options.anchor) {
    ImGui::SetNextWindowPos({options.anchor->x + kAnchorOffset, options.anchor->y + kAnchorOffset},
                            options.positionCondition, {0, 0});
  } else {
    const ImVec2 center = options.center.value_or(
        ImVec2{viewport.Pos.x + viewport.Size.x * 0.5f, viewport.Pos.y + viewport.Size.y * 0.5f});
    ImGui::SetNextWindowPos(center, options.positionCondition, {0.5f, 0.5f});
  }
  ImGuiWindowFlags flags = options.windowFlags;
  if (options.size) {
    // The size is a design size, drawn at the content scale but never past the screen.
    const ImVec2 scaled = theme::Scaled(*options.size);
    const ImVec2 size{std::min(scaled.x, viewport.WorkSize.x), std::min(scaled.y, viewport.WorkSize.y)};
    if (options.sizeCondition == ImGuiCond_Always && (size.x <= 0.0f || size.y <= 0.0f)) {
      // Setting a fitted axis every frame would start its fitting anew each frame, so the layout would never settle
      // and the window never rest: the set axis is held by constraints and the window fits the other itself.
      constexpr float kUnbounded = std::numeric_limits<float>::max();
      // A size of 400 by 0 gives the limits 400 to 400 across and 0 to unbounded down: the width
      // is held and the height fits the content.
      ImGui::SetNextWindowSizeConstraints({std::max(size.x, 0.0f), std::max(size.y, 0.0f)},
                                          {size.x > 0.0f ? size.x : kUnbounded, size.y > 0.0f ? size.y : kUnbounded});
      flags |= ImGuiWindowFlags_AlwaysAutoResize;
    } else {
      ImGui::SetNextWindowSize(size, options.sizeCondition);
    }
  }
  open_ = ImGui::BeginPopupModal(title, options.closable ? &keep_open_ : nullptr, flags);
  if (!open_) return;
  const ImGuiContext& context = *ImGui::GetCurrentContext();
  const ImGuiWindow& window = *ImGui::GetCurrentWindowRead();
  appearing_ = window.Appearing;
  // The dialog must have had the focus at the end of its last frame as well as now, so the key
  // press that closes a popup over it and hands the focus back does not also answer the dialog.
  focused_ =
      ImGui::GetStateStorage()->GetBool(ImGui::GetID(kFocusedKey), false) && !appearing_ && DialogWindowFocused();
  // Read before the content runs: a field that ends its editing on this frame's Enter or Escape
  // still counts as active.
  item_active_ = context.ActiveId != 0;
  editing_multiline_ = context.ActiveId != 0 && context.ActiveId == context.InputTextState.ID &&
                       (context.InputTextState.Flags & ImGuiInputTextFlags_Multiline) != 0;
  // Enter on a button reached by keyboard presses that button, so it must not accept the dialog
  // too.
  nav_activating_ = context.NavActivateId != 0 && context.NavActivateId != context.ActiveId;
}

ModalDialog::~ModalDialog() {
  if (!open_) return;
  // Stored in the popup window's own storage, so this has to come before EndPopup and under the
  // same ID stack as in the constructor.
  ImGui::GetStateStorage()->SetBool(ImGui::GetID(kFocusedKey), DialogWindowFocused());
  ImGui::EndPopup();
}

DialogChoice ModalDialog::Buttons(const DialogButtons& buttons) {
  DialogChoice choice = DrawDialogButtons(buttons);
  if (!choice.accept && !choice.cancel && !choice.extra) choice = Keys(buttons);
  // The extra button leaves the dialog open; closing after it is up to the caller.
  if ((choice.accept && buttons.acceptCloses) || choice.cancel) Close();
  return choice;
}

DialogChoice ModalDialog::Keys(const DialogButtons& buttons) const {
  DialogChoice choice;
  if (!open_ || !focused_ || (keys_wait_for_idle_ && item_active_)) return choice;
  // Escape depends on cancelEnabled alone and works without a cancel label, while Enter needs an
  // accept label. If both are pressed in one frame, cancel wins.
  choice.cancel = buttons.cancelEnabled && KeyPressedOnce(ImGuiKey_Escape);
  const bool enter = KeyPressedOnce(ImGuiKey_Enter) || KeyPressedOnce(ImGuiKey_KeyPadEnter);
  choice.accept = !choice.cancel && enter && buttons.acceptEnabled && buttons.enterAccepts && buttons.accept &&
                  !editing_multiline_ && !nav_activating_;
  // The key that answered the dialog reaches nothing behind it.
  if (choice.cancel) detail::ConsumeKeyPress(ImGui::GetKeyIndex(ImGuiKey_Escape));
  if (choice.accept) {
    detail::ConsumeKeyPress(ImGui::GetKeyIndex(ImGuiKey_Enter));
    detail::ConsumeKeyPress(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter));
  }
  return choice;
}

void ModalDialog::Close() {
  // Closing acts on the current popup, so it is done once and only while this scope has the popup
  // begun.
  if (!open_ || closed_) return;
  closed_ = true;
  ImGui::CloseCurrentPopup();
}

void KeepModalsInFront() {
  const ImGuiContext& context = *ImGui::GetCurrentContext();
  const ImVector<ImGuiPopupData>& popups = context.OpenPopupStack;
  int first_modal = 0;
  // A popup that is open but not yet drawn has no window and is passed over.
  while (first_modal < popups.Size &&
         (popups[first_modal].Window == nullptr || (popups[first_modal].Window->Flags & ImGuiWindowFlags_Modal) == 0)) {
    ++first_modal;
  }
  if (first_modal == popups.Size) return;
  // Only a window of its own over the modal moves it; popups and tooltips drawn over it belong there.
  const ImVector<ImGuiWindow*>& windows = context.Windows;
  const ImGuiWindow* modal = popups[first_modal].Window;
  bool covered = false;
  // Windows are ordered back to front, so the walk from the end visits just those in front of the
  // modal.
  for (int at = windows.Size - 1; at >= 0 && windows[at] != modal; --at) {
    const ImGuiWindow& window = *windows[at];
    constexpr ImGuiWindowFlags kAbove =
        ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip;
    covered = covered || (window.Active && (window.Flags & kAbove) == 0);
  }
  if (!covered) return;
  // Raising from the lowest modal upwards keeps the stack's order: with a menu, a modal and its
  // combo open, the modal is raised first and the combo lands over it, while the menu stays put.
  for (int level = first_modal; level < popups.Size; ++level) {
    if (popups[level].Window != nullptr) ImGui::BringWindowToDisplayFront(popups[level].Window);
  }
}

void ClosePopup(ImGuiID id) {
  const ImVector<ImGuiPopupData>& popups = ImGui::GetCurrentContext()->OpenPopupStack;
  for (int level = 0; level < popups.Size; ++level) {
    if (popups[level].PopupId != id) continue;
    // Everything opened on top of this popup closes with it, and the focus is restored. The stack
    // has changed by then, so the loop must not go on.
    ImGui::ClosePopupToLevel(level, true);
    return;
  }
}

}  // namespace gui
