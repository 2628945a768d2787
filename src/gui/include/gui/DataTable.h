// Rows of text under column titles: sorted by a click on a title, one row or several selected, a row activated by
// a double-click. The caller passes columns, rows and its selection every frame; only the rows in view are drawn.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

struct TableColumn {
  std::string title;
  // Right-aligned cells; the first click on the title sorts descending.
  bool numeric = false;
};

struct TableRow {
  std::string id;                  // what the selection holds
  std::vector<std::string> cells;  // missing cells show empty; a cell shows its first line
};

struct TableOptions {
  bool multiSelect = false;  // Ctrl+click and Shift+click extend the selection
  int32_t visibleRows = 10;  // at least one row shows
  // When given, a double-click stores the row's id here; the caller passes it empty.
  std::optional<std::string>* activated = nullptr;
};

// True in the frame a click replaced the selection or a double-click stored an activated id.
bool DataTable(std::string_view label, std::span<const TableColumn> columns, std::span<const TableRow> rows,
               std::vector<std::string>& selection, const TableOptions& options);

}  // namespace gui
