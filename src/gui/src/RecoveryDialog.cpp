// The recovery dialog: files a previous run left behind, each restored or discarded, or kept for later.
#include "detail/RecoveryDialog.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <ctime>

#include "gui/ModalDialog.h"

namespace gui::detail {
namespace {

// Offers leftover files in a modal dialog and collects the user's decisions as resolutions for the
// caller; it touches no files itself. Offer stores the list and asks for the dialog, and Draw,
// called per frame, opens it once no other popup is in the way. A button press in the table is
// noted and then handled by Restore or Discard, whose result says whether the dialog is finished.
// Closing it any other way leaves the remaining files without a resolution.
constexpr char kRecoveryTitle[] = "Recover unsaved changes";
// Counted in bytes, not characters.
constexpr size_t kPathTail = 60;

}  // namespace

// A path of 75 bytes is cut at byte 15 and comes back as three dots and the last 60. If the cut
// falls inside a UTF-8 character, the rest of that character is dropped too, so the result never
// starts with half of one.
std::string ShortRecoveryPath(std::string_view path) {
  if (path.size() <= kPathTail) return std::string(path);
  size_t cut = path.size() - kPathTail;
  // Continuation bytes are 10xxxxxx; start on the next whole character.
  while (cut < path.size() && (static_cast<unsigned char>(path[cut]) & 0xC0) == 0x80) ++cut;
  return "..." + std::string(path.substr(cut));
}

std::string RecoveryTimeText(const std::optional<std::chrono::system_clock::time_point>& saved_at) {
  if (!saved_at) return "Unknown time";
  const std::time_t seconds = std::chrono::system_clock::to_time_t(*saved_at);
  std::tm local{};
  // Gives null when the time cannot be expressed as a calendar date.
  if (localtime_r(&seconds, &local) == nullptr) return "Unknown time";
  char text[32] = {};
  if (std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &local) == 0) return "Unknown time";
  return text;
}

// Replaces any earlier list. An empty one also cancels an opening that is still pending.
void RecoveryDialog::Offer(std::vector<RecoveryOffer> offers) {
  offers_ = std::move(offers);
  open_requested_ = !offers_.empty();
}

// Returns true when the dialog should close, which one restored file is enough for. A row out of
// range changes nothing.
bool RecoveryDialog::Restore(size_t row, std::vector<RecoveryResolution>& resolutions) {
  if (row >= offers_.size()) return false;
  resolutions.push_back({.id = offers_[row].id});
  // The others stay on disk and are offered again at the next start.
  offers_.clear();
  return true;
}

// Unlike Restore, this keeps the dialog open until the last row is gone.
bool RecoveryDialog::Discard(size_t row, std::vector<RecoveryResolution>& resolutions) {
  if (row >= offers_.size()) return false;
  resolutions.push_back({.id = offers_[row].id, .discard = true});
  offers_.erase(offers_.begin() + static_cast<std::ptrdiff_t>(row));
  return offers_.empty();
}

void RecoveryDialog::Draw(std::vector<RecoveryResolution>& resolutions) {
  // The request stays set while another popup is open, so the dialog is delayed, not lost.
  if (open_requested_ && ImGui::GetCurrentContext()->OpenPopupStack.empty()) {
    open_requested_ = false;
    ImGui::OpenPopup(kRecoveryTitle);
  }
  ModalDialog dialog(kRecoveryTitle, {});
  if (!dialog.IsOpen()) return;
  ImGui::TextUnformatted("Quarvel closed before these changes were saved.");
  const ImVec4 muted = ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled);
  ImGui::TextColored(muted, "A restored model has unsaved changes and starts without undo history.");
  ImGui::Spacing();
  std::optional<size_t> restored;
  std::optional<size_t> discarded;
  if (ImGui::BeginTable("Recovery files", 3, ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_SizingFixedFit)) {
    for (size_t row = 0; row < offers_.size(); ++row) {
      const RecoveryOffer& offer = offers_[row];
      // The buttons have the same labels in each row, so the row number keeps their IDs apart.
      ImGui::PushID(static_cast<int>(row));
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(offer.name.empty() ? "Untitled" : offer.name.c_str());
      const std::string shown = offer.documentPath.empty() ? "Not saved yet" : ShortRecoveryPath(offer.documentPath);
      ImGui::TextColored(muted, "%s", shown.c_str());
      if (!offer.documentPath.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", offer.documentPath.c_str());
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(RecoveryTimeText(offer.savedAt).c_str());
      ImGui::TableNextColumn();
      if (ImGui::Button("Restore")) restored = row;
      ImGui::SameLine();
      if (ImGui::Button("Discard")) discarded = row;
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  // Applied after the table, which reads the rows they change.
  bool close = false;
  if (restored) {
    close = Restore(*restored, resolutions);
  } else if (discarded) {
    close = Discard(*discarded, resolutions);
  }
  ImGui::Spacing();
  ImGui::TextColored(muted, "Files you keep are offered again the next time Quarvel starts.");
  const DialogChoice choice = dialog.Buttons({.accept = "Keep for Later", .enterAccepts = true});
  const DialogChoice keys = dialog.Keys({.cancel = "Escape"});
  // Clearing the list without adding resolutions is what keeps the files for later.
  if (close || choice.accept || keys.cancel) {
    offers_.clear();
    dialog.Close();
  }
}

}  // namespace gui::detail
