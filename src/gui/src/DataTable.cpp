// The data table widget: sortable columns, selection by click and activation by double-click, drawn in view.
#include "gui/DataTable.h"

#include <imgui.h>

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "detail/TableOrder.h"
#include "gui/theme/Theme.h"

namespace gui {
namespace {

// The display order of one table, kept until its rows or its sort change.
struct SortCache {
  // The criteria and fingerprint that order was built from; DisplayOrder sorts again when either
  // differs.
  std::vector<detail::SortCriterion> criteria;
  size_t fingerprint = 0;
  std::vector<size_t> order;
};

// What the order depends on: the row count, the ids and the cells of the sorted columns.
size_t Fingerprint(std::span<const TableRow> rows, std::span<const detail::SortCriterion> criteria) {
  const std::hash<std::string_view> hash;
  size_t seed = rows.size();
  // Shifting the old seed into each step makes the result depend on sequence, so rows that change
  // places normally change the fingerprint.
  const auto mix = [&](std::string_view text) {
    seed ^= hash(text) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
  };
  for (const TableRow& row : rows) {
    mix(row.id);
    for (const detail::SortCriterion& criterion : criteria) {
      // A row may have fewer cells than there are columns; a missing cell counts as an empty one.
      mix(criterion.column < row.cells.size() ? std::string_view(row.cells[criterion.column]) : std::string_view());
    }
  }
  return seed;
}

// Process-wide and never pruned: one entry per table ever drawn, as the anchors.
std::unordered_map<ImGuiID, SortCache>& SortCaches() {
  static std::unordered_map<ImGuiID, SortCache> caches;
  return caches;
}

// Growing an unordered_map leaves references to its values valid, so DataTable can hold its anchor
// throughout the call.
std::unordered_map<ImGuiID, std::string>& Anchors() {
  static std::unordered_map<ImGuiID, std::string> anchors;
  return anchors;
}

// Must run between BeginTable and EndTable, as it reads the current table's sort state. An empty
// result means no sorting is chosen, which the tristate headers allow.
std::vector<detail::SortCriterion> CurrentCriteria(size_t column_count) {
  std::vector<detail::SortCriterion> criteria;
  const ImGuiTableSortSpecs* specs = ImGui::TableGetSortSpecs();
  if (specs == nullptr) return criteria;
  for (int index = 0; index < specs->SpecsCount; ++index) {
    const ImGuiTableColumnSortSpecs& spec = specs->Specs[index];
    if (spec.ColumnIndex < 0 || static_cast<size_t>(spec.ColumnIndex) >= column_count) continue;
    criteria.push_back({.column = static_cast<size_t>(spec.ColumnIndex),
                        .descending = spec.SortDirection == ImGuiSortDirection_Descending});
  }
  return criteria;
}

// Returns a reference into the cache, good until the same table is sorted again. The fingerprint
// is computed on every call, but the sort runs only after a change.
const std::vector<size_t>& DisplayOrder(ImGuiID table, std::span<const TableRow> rows, size_t column_count) {
  SortCache& cache = SortCaches()[table];
  std::vector<detail::SortCriterion> criteria = CurrentCriteria(column_count);
  const size_t fingerprint = Fingerprint(rows, criteria);
  // The size test rejects an order of the wrong length even if two fingerprints happen to
  // coincide.
  if (criteria != cache.criteria || fingerprint != cache.fingerprint || cache.order.size() != rows.size()) {
    cache.order = detail::SortedOrder(rows, criteria);
    cache.criteria = std::move(criteria);
    cache.fingerprint = fingerprint;
  }
  return cache.order;
}

// Rows have one fixed height, so only the first line is drawn: "a\nb" shows "a". Without a
// newline, find gives npos and the whole cell is kept.
std::string_view FirstLine(std::string_view cell) {
  return cell.substr(0, cell.find('\n'));
}

detail::ClickModifier Modifier() {
  const ImGuiIO& io = ImGui::GetIO();
  // Tested before the single keys, or Ctrl+Shift would be taken for Ctrl.
  if (io.KeyCtrl && io.KeyShift) return detail::ClickModifier::kCtrlShift;
  if (io.KeyCtrl) return detail::ClickModifier::kCtrl;
  if (io.KeyShift) return detail::ClickModifier::kShift;
  return detail::ClickModifier::kNone;
}

}  // namespace

bool DataTable(std::string_view label, std::span<const TableColumn> columns, std::span<const TableRow> rows,
               std::vector<std::string>& selection, const TableOptions& options) {
  if (columns.empty()) return false;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float row_height = ImGui::GetFontSize() + 2 * style.CellPadding.y;
  // With visibleRows 10 and 3 rows this gives 3, and an empty table still reserves one row. The
  // inner cap keeps a huge row count within int for the cast.
  const int shown =
      std::max(1, std::min(options.visibleRows, static_cast<int>(std::min<size_t>(rows.size(), 1 << 30))));
  // The added row is the header.
  const float height = static_cast<float>(shown + 1) * row_height + style.ScrollbarSize / 2;

  ImGui::PushID(label.data(), label.data() + label.size());
  // Taken under the label and in the caller's ID scope, so tables with different labels keep
  // separate anchors.
  const ImGuiID anchor_key = ImGui::GetID("##selection");
  ImGui::PopID();
  std::string& anchor = Anchors()[anchor_key];

  // BeginTable needs a terminated string, which a string_view does not promise.
  const std::string table_id(label);
  constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_Resizable | ImGuiTableFlags_Sortable |
                                     ImGuiTableFlags_SortTristate | ImGuiTableFlags_RowBg |
                                     ImGuiTableFlags_BordersOuter | ImGuiTableFlags_BordersInnerV |
                                     ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_ScrollY;
  // EndTable may be called only after BeginTable returned true, so this path leaves directly.
  if (!ImGui::BeginTable(table_id.c_str(), static_cast<int>(columns.size()), kFlags, {0, height})) return false;
  ImGui::TableSetupScrollFreeze(0, 1);
  for (const TableColumn& column : columns) {
    ImGui::TableSetupColumn(column.title.c_str(), column.numeric ? ImGuiTableColumnFlags_PreferSortDescending : 0);
  }
  ImGui::TableHeadersRow();

  // Comes after the column setup, because asking for the sort specs locks the table's layout.
  const std::vector<size_t>& order = DisplayOrder(ImGui::GetID("##order"), rows, columns.size());
  bool result = false;
  std::optional<size_t> clicked;
  ImGuiListClipper clipper;
  // A known, equal row height lets the clipper skip rows out of view, so a long table costs
  // drawing time only for what shows.
  clipper.Begin(static_cast<int>(order.size()), row_height);
  while (clipper.Step()) {
    for (int display = clipper.DisplayStart; display < clipper.DisplayEnd; ++display) {
      // display is a position on screen, and order turns it into an index into rows. clicked keeps
      // the position on screen.
      const TableRow& row = rows[order[static_cast<size_t>(display)]];
      ImGui::TableNextRow(0, row_height);
      // The row's id keeps the "##row" items apart and ties their state to the row, wherever
      // sorting puts it.
      ImGui::PushID(row.id.data(), row.id.data() + row.id.size());
      ImGui::TableSetColumnIndex(0);
      const bool selected = std::ranges::find(selection, row.id) != selection.end();
      if (ImGui::Selectable("##row", selected,
                            ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowItemOverlap)) {
        clicked = static_cast<size_t>(display);
      }
      if (options.activated != nullptr && ImGui::IsItemHovered() &&
          ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        *options.activated = row.id;
        result = true;
      }
      if (selected) {
        const ImVec2 min = ImGui::GetItemRectMin();
        ImGui::GetWindowDrawList()->AddRectFilled({min.x + 1, min.y}, {min.x + 3, ImGui::GetItemRectMax().y},
                                                  theme::GetColorU32(theme::Role::kTextStrong));
      }
      // Returns to the selectable's line, so the first cell's text is drawn over it; column 0 is
      // therefore not set again below.
      ImGui::SameLine(0, 0);
      for (size_t column = 0; column < columns.size(); ++column) {
        if (column > 0) ImGui::TableSetColumnIndex(static_cast<int>(column));
        const std::string_view text =
            FirstLine(column < row.cells.size() ? std::string_view(row.cells[column]) : std::string_view());
        if (columns[column].numeric) {
          const float width = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
          // Right-aligns the number: with 50 free and a width of 30 it moves by 20. The floor of 0
          // keeps wider text starting at the cell's left edge.
          ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
        }
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
      }
      ImGui::PopID();
    }
  }
  // Applied after the loop, so all rows of this frame are drawn with the same selection.
  if (clicked) {
    std::vector<std::string> next =
        detail::SelectionAfterClick(rows, order, *clicked, selection, anchor, options.multiSelect, Modifier());
    // A click that leaves the selection as it was does not count as a change for the caller.
    if (next != selection) {
      selection = std::move(next);
      result = true;
    }
  }
  ImGui::EndTable();
  return result;
}

}  // namespace gui
