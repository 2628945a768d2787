// The file browser's folder list: its sortable columns, selecting and opening entries, and finding by typing.
#include <fmt/format.h>
#include <imgui.h>

#include <array>

#include "files/detail/FileFilter.h"
#include "files/detail/FileIcons.h"
#include "files/detail/ImFileBrowser.h"
#include "foundation/text/AsciiCase.h"

namespace gui::detail {
namespace {

// Draws the folder's entries as a sortable table and handles clicks and typing in it. The rows
// follow listed_, whose values are indexes into entries_, so a row number is not an entry number.
// DrawList applies a changed sort order first, then draws the visible rows while noting clicks,
// and acts on them after the table has ended. Typing selects the first matching row and leaves a
// scroll request for the next drawing.
constexpr float kTypeColumnWidth = 70.0f;
constexpr float kSizeColumnWidth = 80.0f;
constexpr float kModifiedColumnWidth = 125.0f;
constexpr double kLocatePause = 1.0;

std::string FormatSize(uintmax_t bytes) {
  constexpr std::array<const char*, 4> kUnits = {"KB", "MB", "GB", "TB"};
  if (bytes < 1024) return fmt::format("{} B", bytes);
  auto value = static_cast<double>(bytes) / 1024.0;
  size_t unit = 0;
  // Stops at the last unit, so larger sizes just get bigger numbers. 1536 bytes become "1.5 KB"
  // and 1048576 become "1.0 MB".
  while (value >= 1024.0 && unit + 1 < kUnits.size()) {
    value /= 1024.0;
    ++unit;
  }
  return fmt::format("{:.1f} {}", value, kUnits[unit]);
}

SortColumn ColumnOf(int index) {
  // The order must match the TableSetupColumn calls in DrawList, because ImGui reports the sorted
  // column by its index. An index out of range sorts by name.
  constexpr std::array<SortColumn, 4> kColumns = {SortColumn::kName, SortColumn::kType, SortColumn::kSize,
                                                  SortColumn::kModified};
  return index >= 0 && static_cast<size_t>(index) < kColumns.size() ? kColumns[static_cast<size_t>(index)]
                                                                    : SortColumn::kName;
}

}  // namespace

void ImFileBrowser::SelectEntry(const FolderEntry& entry) {
  selected_ = entry.fileName;
  // Selecting a folder leaves the name field alone, so a name already typed is kept.
  if (!entry.isFolder) SetFileName(entry.name);
}

void ImFileBrowser::OpenEntry(const FolderEntry& entry) {
  SetCurrentFolder(GetCurrentFolder() / entry.fileName);
}

void ImFileBrowser::LocateByTyping() {
  const ImGuiIO& io = ImGui::GetIO();
  // Characters meant for an active text field or the location field must not move the selection.
  if (io.InputQueueCharacters.empty() || editing_location_ || ImGui::IsAnyItemActive()) return;
  const double now = ImGui::GetTime();
  // Letters typed within a second of each other build one prefix, so "d" then "o" looks for "do";
  // after a longer pause the search starts afresh.
  if (now - locate_time_ > kLocatePause) locate_text_.clear();
  locate_time_ = now;
  for (const ImWchar character : io.InputQueueCharacters) {
    if (character < 0x80) locate_text_ += static_cast<char>(character);
  }
  const std::string wanted = AsciiLower(locate_text_);
  // Goes through the rows in the order shown, so the topmost match wins. If nothing matches, the
  // selection stays as it is.
  for (size_t row = 0; row < listed_.size(); ++row) {
    const FolderEntry& entry = entries_[listed_[row]];
    if (!AsciiLower(entry.name).starts_with(wanted)) continue;
    SelectEntry(entry);
    scroll_to_row_ = static_cast<int>(row);
    return;
  }
}

void ImFileBrowser::DrawList(const ImVec2& size) {
  constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_Sortable | ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg |
                                     ImGuiTableFlags_Resizable | ImGuiTableFlags_BordersInnerV |
                                     ImGuiTableFlags_SizingFixedFit;
  if (!ImGui::BeginTable("##FileList", 4, kFlags, size)) return;
  // Keeps the header row in view while the list scrolls.
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthStretch | ImGuiTableColumnFlags_DefaultSort);
  ImGui::TableSetupColumn("Type", ImGuiTableColumnFlags_WidthFixed, kTypeColumnWidth);
  ImGui::TableSetupColumn("Size", ImGuiTableColumnFlags_WidthFixed, kSizeColumnWidth);
  ImGui::TableSetupColumn("Modified", ImGuiTableColumnFlags_WidthFixed, kModifiedColumnWidth);
  ImGui::TableHeadersRow();
  if (ImGuiTableSortSpecs* specs = ImGui::TableGetSortSpecs(); specs != nullptr && specs->SpecsDirty) {
    if (specs->SpecsCount > 0) {
      sort_column_ = ColumnOf(specs->Specs[0].ColumnIndex);
      sort_descending_ = specs->Specs[0].SortDirection == ImGuiSortDirection_Descending;
    }
    // ImGui leaves this flag set until it is cleared here; without that the folder would be
    // relisted on every frame. Relisting before the rows are drawn also keeps it from disturbing
    // the loop below.
    specs->SpecsDirty = false;
    Relist();
  }

  // Acting on a row re-reads the folder, so it waits until the rows are drawn.
  const FolderEntry* to_select = nullptr;
  const FolderEntry* to_open = nullptr;
  // The request is taken once, or the list would snap back whenever the user scrolls.
  // LocateByTyping runs after the table, so its request is served the next time the list is drawn.
  const int scroll_to = std::exchange(scroll_to_row_, -1);
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(listed_.size()));
  // The clipper submits only visible rows; a target outside the view must be forced in, or its
  // SetScrollHereY call would not be reached.
  if (scroll_to >= 0) clipper.ForceDisplayRangeByIndices(scroll_to, scroll_to + 1);
  while (clipper.Step()) {
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
      const FolderEntry& entry = entries_[listed_[static_cast<size_t>(row)]];
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::PushID(row);
      const std::string label =
          std::string(entry.isFolder ? icons::kFolder : FileIconForExtension(entry.extension)) + "  " + entry.name;
      if (ImGui::Selectable(label.c_str(), entry.fileName == selected_,
                            ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
        const bool double_click = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
        if (entry.isFolder && double_click) {
          to_open = &entry;
        } else {
          to_select = &entry;
          // Reached only for files, since a double-clicked folder takes the branch above.
          // DrawFooter reads ok_ and confirms if the name field is not empty.
          if (double_click) ok_ = true;
        }
      }
      if (row == scroll_to) ImGui::SetScrollHereY(0.5f);
      ImGui::PopID();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(entry.isFolder ? "Folder" : entry.extension.c_str());
      ImGui::TableNextColumn();
      if (!entry.isFolder) ImGui::TextUnformatted(FormatSize(entry.size).c_str());
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(entry.modified.c_str());
    }
  }
  ImGui::EndTable();
  LocateByTyping();
  // Opening wins over selecting, and both come after EndTable, when the entry references are no
  // longer needed for drawing.
  if (to_open != nullptr) {
    OpenEntry(*to_open);
  } else if (to_select != nullptr) {
    SelectEntry(*to_select);
  }
}

}  // namespace gui::detail
