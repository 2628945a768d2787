// The body of every file dialog, drawn into the window that is current: a toolbar (back, parent, breadcrumbs or a
// typed location, view switch, new folder, search), a sidebar of places, the root and bookmarks, the folder's list,
// and a footer with the file name, the filter choice and the confirm and Cancel buttons.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/detail/FileFilter.h"
#include "files/detail/FileThumbnails.h"
#include "files/detail/FolderListing.h"
#include "gui/FileDialogDescription.h"
#include "gui/FilePlaces.h"

struct ImGuiInputTextCallbackData;
struct ImVec2;

namespace gui::detail {

struct FileBrowserConfig {
  std::filesystem::path startFolder;
  // UTF-8; the file-name field starts with it, its stem selected.
  std::string fileName;
};

class ImFileBrowser {
 public:
  // Without an uploader the Thumbnails view shows icons only.
  explicit ImFileBrowser(TextureUploader* uploader = nullptr);

  void Open(std::string_view filter, FileBrowserConfig config, std::string confirm_label);
  // Draws this frame's dialog; true when it is done, confirmed or cancelled (IsOk tells which).
  bool Draw();
  void Close();
  [[nodiscard]] bool IsOpen() const { return open_; }
  [[nodiscard]] bool IsOk() const { return ok_; }

  // The typed name as a path: the listed entry's own name when the text is that entry's (so names that are not
  // valid UTF-8 come back as they are on disk), else the text's bytes.
  [[nodiscard]] std::filesystem::path TypedFileName() const;
  // "." when no folder is set.
  [[nodiscard]] std::filesystem::path GetCurrentFolder() const;
  void SetCurrentFolder(const std::filesystem::path& folder);
  [[nodiscard]] std::string SelectedFilterLabel() const;
  void ClearFileName() { file_name_[0] = '\0'; }
  void FocusFileName() { focus_file_name_ = true; }
  // Escape reaches nothing in the browser during the next Draw.
  void IgnoreEscapeOnce() { ignore_escape_once_ = true; }

  [[nodiscard]] ViewMode GetViewMode() const { return view_mode_; }
  void SetViewMode(ViewMode mode) { view_mode_ = mode; }
  [[nodiscard]] const std::vector<std::filesystem::path>& GetBookmarks() const { return bookmarks_; }
  void SetBookmarks(std::vector<std::filesystem::path> bookmarks) { bookmarks_ = std::move(bookmarks); }
  bool TakeBookmarksChanged() { return std::exchange(bookmarks_changed_, false); }

  [[nodiscard]] const std::vector<FolderEntry>& Entries() const { return entries_; }
  // Indices into Entries() in the order shown.
  [[nodiscard]] const std::vector<size_t>& Listed() const { return listed_; }

 private:
  static constexpr size_t kTextSize = 1024;

  // Navigation.
  void ReadCurrentFolder();
  void Relist();
  void GoBack();
  void GoToParent();
  void StartLocationEditing(const std::filesystem::path& folder);
  void AddBookmark(const std::filesystem::path& folder);

  // Header (FileBrowserHeader.cpp).
  void DrawHeader();
  void HandleShortcuts();
  void DrawLocationField(float width);
  void DrawBreadcrumbs(float width);
  void DrawNewFolder();
  void DrawSearchField(float width);

  // Sidebar (FileBrowserSidebar.cpp).
  void DrawSidebar(const ImVec2& size);
  bool DrawSidebarEntry(const char* icon, const std::string& label, const std::filesystem::path& folder,
                        bool removable);

  // List and footer (FileBrowserList.cpp, FileBrowserFooter.cpp).
  void DrawContent();
  void DrawList(const ImVec2& size);
  void DrawThumbnails(const ImVec2& size);
  void SelectEntry(const FolderEntry& entry);
  void OpenEntry(const FolderEntry& entry);
  void LocateByTyping();
  bool DrawFooter();
  void DrawFilterChoice(float width);
  [[nodiscard]] float FilterChoiceWidth() const;
  void AdjustExtensionToFilter();
  void SetFileName(std::string_view name);
  static int SelectStemCallback(ImGuiInputTextCallbackData* data);

  std::vector<Place> places_;
  std::vector<Place> drives_;
  std::vector<std::filesystem::path> bookmarks_;
  std::vector<std::filesystem::path> history_;
  std::filesystem::path last_folder_;
  std::string confirm_label_;
  ViewMode view_mode_ = ViewMode::kList;
  std::string new_folder_name_;
  std::string new_folder_message_;
  bool bookmarks_changed_ = false;
  bool ignore_escape_once_ = false;
  bool popup_open_ = false;
  bool file_name_active_ = false;
  bool focus_file_name_ = false;
  bool select_stem_once_ = false;
  bool focus_location_ = false;
  bool focus_search_ = false;

  // The dialog's own state.
  bool open_ = false;
  bool ok_ = false;
  bool escape_close_ = false;
  bool escape_hold_ = false;
  bool search_active_ = false;
  bool editing_location_ = false;
  float footer_height_ = 0;
  std::filesystem::path current_folder_;
  std::string filter_text_;
  std::vector<FilterGroup> filters_;
  size_t selected_filter_ = 0;
  std::string default_file_name_;
  std::array<char, kTextSize> file_name_{};
  std::array<char, kTextSize> location_{};
  std::array<char, kTextSize> search_{};
  std::vector<FolderEntry> entries_;
  std::vector<size_t> listed_;
  SortColumn sort_column_ = SortColumn::kName;
  bool sort_descending_ = false;
  // The selected entry's name as on disk; empty for none.
  std::filesystem::path selected_;
  // Characters typed over the list to find an entry, forgotten after a pause; the row to bring into view.
  std::string locate_text_;
  double locate_time_ = 0;
  int scroll_to_row_ = -1;
  FileThumbnails thumbnails_;
};

}  // namespace gui::detail
