// The file browser's sidebar: places, drives and bookmarks.
#include <imgui.h>

#include <algorithm>

#include "files/detail/BrowserInput.h"
#include "files/detail/FileIcons.h"
#include "files/detail/ImFileBrowser.h"
#include "files/detail/PathText.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Draws one sidebar frame in a child window: places, then drives if there are some, then
// bookmarks. The rows share one helper that highlights the row of the current folder and goes to a
// folder when its row is clicked. A bookmark row can also report that its removal was chosen, and
// the caller does the erasing once the list has been drawn. A last row offers to bookmark the
// current folder while no bookmark points to it.
const ImVec2 kSidebarPadding = {6, 6};

// The switch has no default, so a compiler's enum warning can point out a new kind. Until it gets
// a case, such a kind shows the folder glyph.
const char* PlaceIcon(PlaceKind kind) {
  switch (kind) {
    case PlaceKind::kHome:
      return icons::kHome;
    case PlaceKind::kDesktop:
      return icons::kDesktop;
    case PlaceKind::kDocuments:
      return icons::kDocuments;
    case PlaceKind::kDownloads:
      return icons::kDownloads;
    case PlaceKind::kPictures:
      return icons::kImage;
    case PlaceKind::kDrive:
      return icons::kDrive;
  }
  return icons::kFolder;
}

void SectionTitle(const char* title) {
  ImGui::Spacing();
  ImGui::TextColored(theme::GetColorVec4(theme::Role::kTextMuted), "%s", title);
}

}  // namespace

void ImFileBrowser::DrawSidebar(const ImVec2& size) {
  // Begin reads both the background colour and the padding, so they are popped right after it and
  // do not leak into the rows or their popup.
  ImGui::PushStyleColor(ImGuiCol_ChildBg, theme::GetColorVec4(theme::Role::kWindow));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kSidebarPadding);
  // ImGui drops the padding of a child without a border unless AlwaysUseWindowPadding is set.
  const bool visible = ImGui::BeginChild("##Sidebar", size, false, ImGuiWindowFlags_AlwaysUseWindowPadding);
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  if (!visible) {
    // EndChild must be called even when BeginChild returns false.
    ImGui::EndChild();
    return;
  }
  SectionTitle("Places");
  for (const Place& place : places_) DrawSidebarEntry(PlaceIcon(place.kind), place.label, place.path, false);
  if (!drives_.empty()) {
    SectionTitle("Devices");
    for (const Place& drive : drives_) DrawSidebarEntry(icons::kDrive, drive.label, drive.path, false);
  }
  SectionTitle("Bookmarks");
  std::optional<size_t> removed;
  for (size_t index = 0; index < bookmarks_.size(); ++index) {
    // The index keeps the IDs apart when two bookmarks have the same label and path.
    ImGui::PushID(static_cast<int>(index));
    const std::filesystem::path name = NormalizeFolderText(bookmarks_[index]).filename();
    // A root such as "/" has no file name, so the whole path becomes the label.
    const std::string label = PathText(name.empty() ? bookmarks_[index] : name);
    // Erasing here would shift the entries under the running loop, so only the index is kept.
    if (DrawSidebarEntry(icons::kBookmark, label, bookmarks_[index], true)) removed = index;
    ImGui::PopID();
  }
  if (removed) {
    bookmarks_.erase(bookmarks_.begin() + static_cast<ptrdiff_t>(*removed));
    bookmarks_changed_ = true;
  }

  const std::filesystem::path folder = NormalizeFolderText(GetCurrentFolder());
  // This runs after the removal, so dropping the current folder's bookmark brings the add row back
  // in the same frame.
  const bool bookmarked = std::ranges::any_of(
      bookmarks_, [&folder](const std::filesystem::path& bookmark) { return SameFolder(bookmark, folder); });
  if (!bookmarked) {
    ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kTextMuted));
    if (ImGui::Selectable("+  Add this folder")) AddBookmark(folder);
    ImGui::PopStyleColor();
    DelayedTooltip(("Bookmark " + PathText(folder) + " (Ctrl+D)").c_str());
  }
  ImGui::EndChild();
}

// Returns true just in the frame in which "Remove bookmark" is chosen. The list itself is left to
// the caller, because folder refers to an element of it.
bool ImFileBrowser::DrawSidebarEntry(const char* icon, const std::string& label, const std::filesystem::path& folder,
                                     bool removable) {
  const std::string folder_text = PathText(folder);
  const std::string text = std::string(icon) + "  " + label + "##" + folder_text;
  const bool selected = SameFolder(NormalizeFolderText(folder), NormalizeFolderText(GetCurrentFolder()));
  if (ImGui::Selectable(text.c_str(), selected)) SetCurrentFolder(folder);
  DelayedTooltip(folder_text.c_str());
  if (!removable || !ImGui::BeginPopupContextItem()) return false;
  popup_open_ = true;
  const bool remove = ImGui::MenuItem("Remove bookmark");
  ImGui::EndPopup();
  return remove;
}

}  // namespace gui::detail
