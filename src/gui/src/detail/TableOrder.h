// The data table's row order and its selection rules, apart from drawing.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/DataTable.h"

namespace gui::detail {

struct SortCriterion {
  size_t column = 0;
  bool descending = false;
  friend bool operator==(const SortCriterion&, const SortCriterion&) = default;
};

// The number a cell starts with (blanks and tabs around it and one '+' skipped), parsed as far as it goes.
std::optional<double> LeadingNumber(std::string_view cell);
// Numbers first, smaller first; then the texts with ASCII letters lowered, bytes compared as signed values.
// Negative when a goes before b, positive when after, 0 when neither.
int CompareCells(std::string_view a, std::string_view b);
// Row indices in display order: a stable sort by the criteria, the caller's order without any.
std::vector<size_t> SortedOrder(std::span<const TableRow> rows, std::span<const SortCriterion> criteria);

enum class ClickModifier { kNone, kCtrl, kShift, kCtrlShift };

// The selection after a click on the row at display index `clicked`; the anchor moves unless a range was taken.
std::vector<std::string> SelectionAfterClick(std::span<const TableRow> rows, std::span<const size_t> order,
                                             size_t clicked, std::span<const std::string> selection,
                                             std::string& anchor, bool multi_select, ClickModifier modifier);

}  // namespace gui::detail
