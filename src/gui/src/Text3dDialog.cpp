// The 3D Text dialog: wording, font, sizes and orientation of a new or edited text, previewed in the view.
#include "detail/Text3dDialog.h"

#include <imgui.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <string>

#include "detail/ChordInput.h"
#include "foundation/fonts/FontResolution.h"
#include "gui/FontCombo.h"
#include "gui/FormLayout.h"
#include "gui/ModalDialog.h"
#include "gui/ValueFields.h"
#include "gui/Widgets.h"

namespace gui::detail {
namespace {

constexpr float kLabelWidth = 92.0f;

// Each side is clamped at zero, because two negative sides would otherwise multiply into a
// positive area.
float Area(ImVec2 min, ImVec2 max) {
  return std::max(max.x - min.x, 0.0f) * std::max(max.y - min.y, 0.0f);
}

}  // namespace

// Text made up only of spaces, tabs and line breaks does not count as visible. The result controls
// the accept button, the Enter key and the preview.
bool CanBuild3dText(const application::Text3dParameters& options) {
  const bool visible = options.text.find_first_not_of(" \t\n\r") != std::string::npos;
  return visible && fonts::IsListedFont(options.font) && fonts::IsFontUsable(options.font);
}

// Only requests the opening; the next Draw call opens the popup. The options are left as they are,
// so the dialog starts with the values it last held.
void Text3dDialog::OpenNew() {
  target_.reset();
  no_saved_settings_ = false;
  open_requested_ = true;
}

// The stored definition is what marks an edit: it changes the notes, the button wording, the
// resulting action and the preview.
void Text3dDialog::OpenEdit(const application::Text3dEdit& edit, bool no_saved_settings) {
  target_ = edit.definition;
  options_ = edit.parameters;
  no_saved_settings_ = no_saved_settings;
  open_requested_ = true;
}

void Text3dDialog::DrawNotes() const {
  if (target_) {
    ImGui::TextUnformatted("Updates all copies of this text. Use Make Unique to edit only one copy.");
    ImGui::TextUnformatted("Rebuilding replaces manual edits inside the lettering.");
    if (no_saved_settings_) {
      ImGui::TextUnformatted("This older text has no saved settings. Enter its wording and size once.");
    }
  } else {
    ImGui::TextUnformatted("Builds the text as a component of faces to place in the model.");
  }
  ImGui::Spacing();
}

void Text3dDialog::DrawFields(const units::UnitSettings& units) {
  if (!BeginPropertyTable("3D text options", kLabelWidth)) return;
  TextBox("Text", options_.text, 3, true);
  FontCombo("Font", options_.font, false);
  // The listing is checked first, so a font that isn't installed is reported as such and not as
  // damaged.
  if (!fonts::IsListedFont(options_.font)) {
    FieldError(fonts::FontLabel(options_.font) + " isn't installed on this computer. Choose another font.");
  } else if (!fonts::IsFontUsable(options_.font)) {
    FieldError(fonts::FontLabel(options_.font) + " is damaged and can't be read. Choose another font.");
  }
  // The height must stay above zero, while a depth of exactly zero is allowed.
  LengthField("Height", options_.height, units, {.minimum = 0.000001, .live = true});
  LengthField("Depth", options_.depth, units, {.minimum = 0.0, .live = true});
  SetItemTooltip("A depth of 0 leaves flat faces.");
  EndPropertyTable();
}

void Text3dDialog::Draw(const units::UnitSettings& units, std::vector<application::Action>& actions, ImVec2 anchor) {
  // The request is consumed here, so OpenPopup runs once for each opening and not in every frame.
  const bool opening = std::exchange(open_requested_, false);
  if (opening) {
    open_ = true;
    ImGui::OpenPopup(kText3dTitle);
  }
  ModalDialog dialog(kText3dTitle, {.anchor = anchor, .keysWaitForIdle = true});
  if (!dialog.IsOpen()) {
    // Also covers a popup that was closed without an answer from the buttons; clearing the flag
    // stops Preview.
    open_ = false;
    return;
  }
  DrawNotes();
  // The dialog opens in its text field: Escape and Enter answer it from there too, before the field sees them.
  const bool keys_answer = !ImGui::IsWindowAppearing() && !ImGui::GetIO().KeyCtrl &&
                           ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
  const bool escape = keys_answer && TakeKeyPress(GLFW_KEY_ESCAPE);
  // The fields are drawn further down, so can_apply_ still holds the previous frame's answer here.
  // Escape wins if both keys are pressed, and the Enter keys are not asked for while nothing can
  // be applied.
  const bool enter =
      keys_answer && !escape && can_apply_ && (TakeKeyPress(GLFW_KEY_ENTER) || TakeKeyPress(GLFW_KEY_KP_ENTER));
  // The focus goes to the next widget submitted, so this has to stay directly before the fields,
  // whose first one is the text box.
  if (opening) ImGui::SetKeyboardFocusHere();
  DrawFields(units);
  ImGui::Checkbox("Stand upright", &options_.upright);
  ImGui::Spacing();
  // Computed after the fields, so that the button and the preview reflect this frame's edits.
  can_apply_ = CanBuild3dText(options_);
  // The dialog's rectangle is kept for Preview, which uses it to find the part of the view left
  // uncovered.
  dialog_min_ = ImGui::GetWindowPos();
  dialog_max_ = {dialog_min_.x + ImGui::GetWindowWidth(), dialog_min_.y + ImGui::GetWindowHeight()};
  DialogChoice choice = dialog.Buttons({.accept = std::string(target_ ? "Apply" : "Place"),
                                        .acceptEnabled = can_apply_,
                                        .enterAccepts = true,
                                        .cancel = "Cancel"});
  // The keys count only if the buttons gave no answer in this frame, so one press cannot answer
  // twice.
  if ((enter || escape) && !choice.accept && !choice.cancel) {
    choice.accept = enter && can_apply_;
    choice.cancel = escape;
    dialog.Close();
  }
  if (choice.accept) {
    if (target_) {
      actions.emplace_back(application::Edit3dTextAction{.target = *target_, .parameters = options_});
    } else {
      actions.emplace_back(application::Place3dTextAction{.parameters = options_});
    }
  }
  if (choice.accept || choice.cancel) open_ = false;
}

// Relies on the state left by the latest Draw. A new text also gets a screen point, in the middle
// of the larger free area to the right of the dialog or below it; an edited text goes without one.
std::optional<application::DialogPreview> Text3dDialog::Preview(ImVec2 view_min, ImVec2 view_max,
                                                                float pixel_scale) const {
  if (!open_ || !can_apply_) return std::nullopt;
  application::Text3dPreview preview{.parameters = options_, .definition = target_};
  if (target_) return preview;
  const ImVec2 right_min{std::max(dialog_max_.x, view_min.x), view_min.y};
  const ImVec2 below_min{view_min.x, std::max(dialog_max_.y, view_min.y)};
  // With a view from (0, 0) to (1000, 800) and a dialog ending at (400, 300), the right side
  // offers 600 x 800 = 480000 and the space below 1000 x 500 = 500000. The area below wins and its
  // middle is (500, 550). A tie goes to the right side.
  const ImVec2 chosen = Area(right_min, view_max) >= Area(below_min, view_max) ? right_min : below_min;
  // If the dialog leaves no free area, the preview is returned without a screen point.
  if (Area(chosen, view_max) > 0.0f) {
    // ImGui positions may include the viewport's offset on the desktop, so it is subtracted before
    // scaling to pixels.
    const ImVec2 origin = ImGui::GetMainViewport()->Pos;
    preview.screen_point = cgmath::Point2<float>{((chosen.x + view_max.x) * 0.5f - origin.x) * pixel_scale,
                                                 ((chosen.y + view_max.y) * 0.5f - origin.y) * pixel_scale};
  }
  return preview;
}

}  // namespace gui::detail
