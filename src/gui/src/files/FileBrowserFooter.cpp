// The file browser's footer: the file name field, the filter choice and the confirm and Cancel buttons.
#include <imgui.h>

#include <algorithm>

#include "files/detail/BrowserInput.h"
#include "files/detail/ImFileBrowser.h"
#include "gui/ModalDialog.h"

namespace gui::detail {
namespace {

// Draws the footer and decides whether the dialog ends. DrawFooter runs the name field first, then
// the filter choice and the buttons, and combines them with ok_ and escape_close_ into its result.
// Choosing another filter lists the folder again and may swap the extension of the typed name.
constexpr float kFilterMinWidth = 150.0f;

}  // namespace

int ImFileBrowser::SelectStemCallback(ImGuiInputTextCallbackData* data) {
  auto& browser = *static_cast<ImFileBrowser*>(data->UserData);
  // The callback runs on every frame while the field is active, so the request is consumed once;
  // otherwise it would keep overwriting the user's selection.
  if (!std::exchange(browser.select_stem_once_, false)) return 0;
  const std::string_view text(data->Buf, static_cast<size_t>(data->BufTextLen));
  const size_t dot = text.rfind('.');
  // Selects the part before the last dot: "a.tar.gz" selects "a.tar". A leading dot does not
  // count, so ".profile" is selected whole.
  const int end = dot != std::string_view::npos && dot > 0 ? static_cast<int>(dot) : data->BufTextLen;
  data->SelectionStart = 0;
  data->SelectionEnd = end;
  data->CursorPos = end;
  return 0;
}

float ImFileBrowser::FilterChoiceWidth() const {
  float widest = 0;
  for (const FilterGroup& group : filters_) widest = std::max(widest, ImGui::CalcTextSize(group.label.c_str()).x);
  // Leaves room for the padding on both sides and for the combo's square arrow button, which is as
  // wide as a frame is high.
  return std::max(kFilterMinWidth, widest + 2.0f * ImGui::GetStyle().FramePadding.x + ImGui::GetFrameHeight());
}

void ImFileBrowser::DrawFilterChoice(float width) {
  ImGui::SetNextItemWidth(width);
  if (!ImGui::BeginCombo("##Filters", SelectedFilterLabel().c_str())) return;
  std::optional<size_t> picked;
  for (size_t index = 0; index < filters_.size(); ++index) {
    ImGui::PushID(static_cast<int>(index));
    if (ImGui::Selectable(filters_[index].label.c_str(), index == selected_filter_)) picked = index;
    ImGui::PopID();
  }
  ImGui::EndCombo();
  // Picking the current filter again changes nothing and spares the relisting.
  if (!picked || *picked == selected_filter_) return;
  selected_filter_ = *picked;
  Relist();
  AdjustExtensionToFilter();
}

void ImFileBrowser::AdjustExtensionToFilter() {
  if (auto name = SwapExtensionForFilter(file_name_.data(), filters_, filters_[selected_filter_])) {
    default_file_name_ = std::move(*name);
    SetFileName(default_file_name_);
  }
}

bool ImFileBrowser::DrawFooter() {
  const float top = ImGui::GetCursorPosY();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Name");
  ImGui::SameLine();
  const float filter_width = FilterChoiceWidth();
  float width = ImGui::GetContentRegionAvail().x;
  if (!filter_text_.empty()) width -= filter_width + ImGui::GetStyle().ItemSpacing.x;
  ImGui::SetNextItemWidth(width);
  // Focus goes to the next item submitted, so this must stay directly before the input field.
  if (std::exchange(focus_file_name_, false)) ImGui::SetKeyboardFocusHere();
  if (ImGui::InputText("##FileName", file_name_.data(), file_name_.size(),
                       ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackAlways, SelectStemCallback,
                       this)) {
    ok_ = true;
  }
  file_name_active_ = ImGui::IsItemActive();
  default_file_name_ = file_name_.data();
  if (file_name_active_) escape_hold_ = true;
  if (!filter_text_.empty()) {
    ImGui::SameLine();
    DrawFilterChoice(filter_width);
  }

  const bool can_confirm = file_name_[0] != '\0';
  const DialogChoice choice =
      DrawDialogButtons({.accept = confirm_label_, .acceptEnabled = can_confirm, .cancel = "Cancel"});
  bool done = false;
  // Cancelling wins over a confirmation in the same frame and clears ok_, which Enter or a double
  // click in the list may have set. Confirming needs a name that is not empty.
  if (choice.cancel || escape_close_) {
    ok_ = false;
    done = true;
  } else if (can_confirm && (choice.accept || ok_)) {
    ok_ = true;
    done = true;
  }
  footer_height_ = ImGui::GetCursorPosY() - top;
  return done;
}

}  // namespace gui::detail
