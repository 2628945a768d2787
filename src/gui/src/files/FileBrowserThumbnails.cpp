// The Thumbnails view: a grid of squares, each an image's thumbnail or a type icon, with the name below.
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "files/detail/BrowserInput.h"
#include "files/detail/FileIcons.h"
#include "files/detail/ImFileBrowser.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Lays out the listed entries as a grid of equal cells and draws just the rows the list clipper
// asks for, so thumbnails are requested for those rows alone. Cell sizes come from the font and
// style, and the column count from the free width. An invisible selectable takes the input of a
// cell, and the picture or icon and the name are painted over it. Clicks are noted while drawing
// and acted on after the child window has ended.
struct GridSizes {
  float thumbnail = 0;
  ImVec2 cell;
  int columns = 1;
};

// Sizes follow the font: at 16 pixels the thumbnail is 96, and with a horizontal frame padding of
// 4 the cell is 104 wide. The cell height adds the name's line and the gap above it.
GridSizes MeasureGrid(float available_width) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float font = ImGui::GetFontSize();
  GridSizes sizes;
  sizes.thumbnail = std::round(6.0f * font);
  sizes.cell = {2.0f * style.FramePadding.x + sizes.thumbnail,
                2.0f * style.FramePadding.y + sizes.thumbnail + font + style.ItemInnerSpacing.y};
  // A row of n cells has n - 1 gaps, so one spacing is added to the width before dividing. With
  // width 500, spacing 8 and cells of 104, 508 / 112 gives 4 columns. The minimum of 1 keeps a
  // narrow window from causing a division by zero in the row count.
  sizes.columns =
      std::max(1, static_cast<int>((available_width + style.ItemSpacing.x) / (style.ItemSpacing.x + sizes.cell.x)));
  return sizes;
}

// The listed date and size: a change of either asks for a new thumbnail.
std::string ThumbnailVersion(const FolderEntry& entry) {
  return fmt::format("{}/{}", entry.modified, entry.size);
}

// The glyph is drawn at half the square's side and centred by its measured size. In a square of
// 96, a glyph measuring 48 by 48 starts 24 in from the left and the top.
void DrawCentredIcon(ImDrawList& draw_list, const char* icon, const ImVec2& corner, float side, uint32_t color) {
  ImFont* font = ImGui::GetFont();
  const float size = side / 2.0f;
  const ImVec2 measured = font->CalcTextSizeA(size, side, 0.0f, icon);
  draw_list.AddText(font, size, {corner.x + 0.5f * (side - measured.x), corner.y + 0.5f * (side - measured.y)}, color,
                    icon);
}

void DrawName(const std::string& name, const ImRect& cell, float thumbnail) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float width = ImGui::CalcTextSize(name.c_str()).x;
  const float cell_width = cell.GetWidth();
  // A name that fits is centred; a longer one starts at the left padding so that the ellipsis cuts
  // just its end. In a cell of 104 with padding 4, a name 60 wide starts 22 in, while one of 96 or
  // more is left-aligned.
  const float x = width < cell_width - 2.0f * style.FramePadding.x ? cell.Min.x + 0.5f * (cell_width - width)
                                                                   : cell.Min.x + style.FramePadding.x;
  const float y = cell.Min.y + style.FramePadding.y + thumbnail + style.ItemInnerSpacing.y;
  const float right = cell.Max.x - style.FramePadding.x;
  ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), {x, y}, {right, y + ImGui::GetFontSize()}, right, right,
                            name.c_str(), nullptr, nullptr);
}

}  // namespace

void ImFileBrowser::DrawThumbnails(const ImVec2& size) {
  if (!ImGui::BeginChild("##Thumbnails", size)) {
    ImGui::EndChild();
    return;
  }
  if (!thumbnails_.Status().empty()) {
    ImGui::TextColored(theme::GetColorVec4(theme::Role::kError), "%s", thumbnails_.Status().c_str());
  }
  const GridSizes grid = MeasureGrid(ImGui::GetContentRegionAvail().x);
  const ImGuiStyle& style = ImGui::GetStyle();
  const int count = static_cast<int>(listed_.size());
  // Rounds up so that a partly filled last row counts: 9 entries in 4 columns give 12 / 4 = 3
  // rows.
  const int rows = (count + grid.columns - 1) / grid.columns;
  // The scroll request is used up here. The early return above leaves it in place for a frame in
  // which the grid is visible.
  const int target = std::exchange(scroll_to_row_, -1);

  // Acting on an entry re-reads the folder, so it waits until the grid is drawn.
  const FolderEntry* to_select = nullptr;
  const FolderEntry* to_open = nullptr;
  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  ImGuiListClipper clipper;
  clipper.Begin(rows, grid.cell.y + style.ItemSpacing.y);
  // The clipper skips rows out of view, but scrolling to an entry needs its item to be submitted.
  // Entry 9 in 4 columns forces row 2, the range from 2 up to but not including 3.
  if (target >= 0) clipper.ForceDisplayRangeByIndices(target / grid.columns, target / grid.columns + 1);
  while (clipper.Step()) {
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
      for (int column = 0; column < grid.columns; ++column) {
        const int index = row * grid.columns + column;
        if (index >= count) break;
        // listed_ holds indexes into entries_, so a grid position has to go through it to reach
        // its entry.
        const FolderEntry& entry = entries_[listed_[static_cast<size_t>(index)]];
        if (column > 0) ImGui::SameLine();
        // The selectables share the label "##File", so the index is what makes their IDs differ.
        ImGui::PushID(index);
        const bool pressed =
            ImGui::Selectable("##File", entry.fileName == selected_, ImGuiSelectableFlags_AllowDoubleClick, grid.cell);
        if (index == target) ImGui::SetScrollHereY(0.5f);
        if (pressed) {
          // A folder opens on a single press. A file is just selected, unless a double click or
          // Enter also confirms the dialog through ok_.
          if (entry.isFolder) {
            to_open = &entry;
          } else {
            to_select = &entry;
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) || KeyPressedOnce(ImGuiKey_Enter) ||
                KeyPressedOnce(ImGuiKey_KeyPadEnter)) {
              ok_ = true;
            }
          }
        }
        const ImRect cell(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        // The square is centred across the cell and sits below the top padding; the rest of the
        // height is for the name.
        const ImVec2 square{cell.Min.x + 0.5f * (grid.cell.x - grid.thumbnail), cell.Min.y + style.FramePadding.y};
        const std::filesystem::path path = GetCurrentFolder() / entry.fileName;
        const bool is_image = !entry.isFolder && IsImageExtension(entry.extension);
        const ImagePreview* preview = is_image ? thumbnails_.Get(path, ThumbnailVersion(entry)) : nullptr;
        if (preview != nullptr && preview->texture) {
          DrawImagePreview(draw_list, preview, square, grid.thumbnail, IM_COL32_WHITE);
        } else {
          // An image whose thumbnail has neither arrived nor failed shows a muted icon. After a
          // failure the icon takes the normal text colour.
          const bool pending = is_image && !thumbnails_.HasFailed(path);
          DrawCentredIcon(draw_list, entry.isFolder ? icons::kFolder : FileIconForExtension(entry.extension), square,
                          grid.thumbnail, theme::GetColorU32(pending ? theme::Role::kTextMuted : theme::Role::kText));
        }
        DrawName(entry.name, cell, grid.thumbnail);
        // Painting into the draw list adds no item, so this still asks about the selectable.
        if (ImGui::IsItemHovered()) {
          // The formatted string is a temporary that lives until the end of the full expression,
          // so its pointer stays valid during the call.
          DelayedTooltip(preview == nullptr ? entry.name.c_str()
                                            : fmt::format("{}\n{} \xC3\x97 {} pixels", entry.name,
                                                          preview->source_width, preview->source_height)
                                                  .c_str());
        }
        ImGui::PopID();
      }
    }
  }
  clipper.End();
  // While the location is being edited, letters and Backspace belong to that text field and must
  // not move the selection or leave the folder.
  if (!editing_location_) {
    LocateByTyping();
    if (ImGui::IsWindowFocused() && !ImGui::IsAnyItemActive() && KeyPressedOnce(ImGuiKey_Backspace)) GoToParent();
  }
  ImGui::EndChild();
  // The pointers refer to elements of entries_, so they are used once, after the last read of the
  // grid.
  if (to_open != nullptr) {
    OpenEntry(*to_open);
  } else if (to_select != nullptr) {
    SelectEntry(*to_select);
  }
}

}  // namespace gui::detail
