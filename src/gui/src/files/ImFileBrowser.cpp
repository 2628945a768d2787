// The file browser body: opening at a folder, moving between folders, bookmarks, and drawing its parts.
#include "files/detail/ImFileBrowser.h"

#include <imgui.h>

#include <algorithm>

#include "files/detail/BrowserInput.h"
#include "files/detail/PathText.h"

namespace gui::detail {
namespace {

// Holds the browser's state and runs it one frame at a time. Open resets the state; Draw then
// updates the thumbnails, draws header, content and footer, and compares the folder with
// last_folder_ to record history, whichever part changed it. ReadCurrentFolder replaces entries_
// and then calls Relist, since listed_ holds indices into entries_.
constexpr float kSidebarShare = 0.35f;
constexpr float kSidebarMaxWidth = 190.0f;

}  // namespace

ImFileBrowser::ImFileBrowser(TextureUploader* uploader)
    : places_(GetPlaces()), drives_(GetDrives()), thumbnails_(uploader) {}

void ImFileBrowser::Open(std::string_view filter, FileBrowserConfig config, std::string confirm_label) {
  search_[0] = '\0';
  filter_text_ = std::string(filter);
  filters_ = ParseFileFilter(filter);
  selected_filter_ = 0;
  default_file_name_ = config.fileName;
  open_ = true;
  ok_ = false;
  editing_location_ = false;
  current_folder_ = std::move(config.startFolder);
  // Search, filters and default file name must be set by now, because reading the folder also
  // lists it and fills the name field.
  ReadCurrentFolder();
  confirm_label_ = std::move(confirm_label);
  history_.clear();
  // Empty, so the first Draw records the folder without adding to history_.
  last_folder_.clear();
  new_folder_name_.clear();
  new_folder_message_.clear();
  focus_file_name_ = select_stem_once_ = !config.fileName.empty();
}

bool ImFileBrowser::Draw() {
  if (!open_) return false;
  const bool blocked = ignore_escape_once_ || popup_open_;
  ignore_escape_once_ = false;
  bool escape_pressed = false;
  if (blocked) {
    // Set before the key check below, so an Escape pressed in a blocked frame does not set
    // escape_close_; a frame without the press clears it.
    escape_hold_ = true;
  } else {
    escape_pressed = file_name_active_ && KeyPressedOnce(ImGuiKey_Escape);
  }

  ok_ = false;
  escape_close_ = false;
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), true)) {
    escape_close_ = !editing_location_ && !search_active_ && !escape_hold_;
  } else {
    search_active_ = false;
    escape_hold_ = false;
  }
  thumbnails_.Update();
  DrawHeader();
  DrawContent();
  const bool done = DrawFooter();

  const std::filesystem::path folder = GetCurrentFolder();
  // Moving from /a to /a/b pushes /a and remembers /a/b.
  if (last_folder_.empty() || !SameFolder(folder, last_folder_)) {
    if (!last_folder_.empty()) history_.push_back(last_folder_);
    last_folder_ = folder;
  }
  // Escape in the active name field cancels, unless the footer already finished the dialog in this
  // frame.
  if (escape_pressed && !done) {
    ok_ = false;
    return true;
  }
  return done;
}

// After this, TypedFileName has no entries to match and returns the plain text, so read it first
// if the on-disk name matters.
void ImFileBrowser::Close() {
  open_ = false;
  thumbnails_.Clear();
  entries_.clear();
  listed_.clear();
  selected_.clear();
}

std::filesystem::path ImFileBrowser::TypedFileName() const {
  const std::string_view text = file_name_.data();
  // Two on-disk names can repair to the same text, so the selected one is tried before the first
  // match.
  if (!selected_.empty() && PathText(selected_) == text) return selected_;
  const auto entry = std::ranges::find(entries_, text, &FolderEntry::name);
  return entry != entries_.end() ? entry->fileName : PathFromText(text);
}

std::filesystem::path ImFileBrowser::GetCurrentFolder() const {
  return current_folder_.empty() ? std::filesystem::path(".") : current_folder_;
}

void ImFileBrowser::SetCurrentFolder(const std::filesystem::path& folder) {
  editing_location_ = false;
  current_folder_ = folder;
  ReadCurrentFolder();
}

std::string ImFileBrowser::SelectedFilterLabel() const {
  return selected_filter_ < filters_.size() ? filters_[selected_filter_].label : std::string();
}

void ImFileBrowser::ReadCurrentFolder() {
  entries_ = ReadFolder(GetCurrentFolder());
  selected_.clear();
  SetFileName(default_file_name_);
  Relist();
}

void ImFileBrowser::Relist() {
  const FilterGroup* group = selected_filter_ < filters_.size() ? &filters_[selected_filter_] : nullptr;
  listed_ = ListEntries(entries_, group, search_.data(), sort_column_, sort_descending_);
}

void ImFileBrowser::SetFileName(std::string_view name) {
  CopyToBuffer(file_name_, name);
}

void ImFileBrowser::GoBack() {
  if (history_.empty()) return;
  // Set before the folder changes, so the next comparison in Draw sees no move and pushes nothing.
  last_folder_ = std::move(history_.back());
  history_.pop_back();
  SetCurrentFolder(last_folder_);
}

void ImFileBrowser::GoToParent() {
  // Without this the parent of "/a/b/" would be "/a/b", the same folder.
  const std::filesystem::path folder = NormalizeFolderText(GetCurrentFolder());
  if (HasParentFolder(folder)) SetCurrentFolder(folder.parent_path());
}

void ImFileBrowser::StartLocationEditing(const std::filesystem::path& folder) {
  editing_location_ = true;
  CopyToBuffer(location_, PathText(folder));
  focus_location_ = true;
}

void ImFileBrowser::AddBookmark(const std::filesystem::path& folder) {
  const std::filesystem::path normalized = NormalizeFolderText(folder);
  const bool known = std::ranges::any_of(
      bookmarks_, [&normalized](const std::filesystem::path& bookmark) { return SameFolder(bookmark, normalized); });
  if (known) return;
  bookmarks_.push_back(normalized);
  bookmarks_changed_ = true;
}

void ImFileBrowser::DrawContent() {
  const ImVec2 available = ImGui::GetContentRegionAvail();
  const float height = std::max(0.0f, available.y - footer_height_);
  // An available width of 400 gives the sidebar 140; 800 would give 280 and is capped at 190.
  DrawSidebar({std::min(kSidebarShare * available.x, kSidebarMaxWidth), height});
  ImGui::SameLine();
  const ImVec2 size{ImGui::GetContentRegionAvail().x, height};
  if (view_mode_ == ViewMode::kThumbnails) {
    DrawThumbnails(size);
  } else {
    DrawList(size);
  }
}

}  // namespace gui::detail
