// The data table's row order (numbers first, then texts) and its selection rules, apart from drawing.
#include "detail/TableOrder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace gui::detail {
namespace {

// Rows may hold fewer cells than the table has columns. A missing cell reads as empty text, which
// is not a number and so sorts after the numbers in ascending order.
std::string_view CellOf(const TableRow& row, size_t column) {
  return column < row.cells.size() ? std::string_view(row.cells[column]) : std::string_view();
}

// Only the letters A to Z are folded, byte by byte and without a locale. When one text is the
// beginning of the other, the shorter one comes first.
int CompareLowered(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const auto lowered = [](char c) -> signed char {
      return static_cast<signed char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    };
    const signed char x = lowered(a[i]);
    const signed char y = lowered(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

// Takes the number at the start and ignores what follows, so " 12 mm" gives 12 and "mm 12" gives
// nothing. Blank cells, values outside the range of a double, and "inf" or "nan" count as text.
std::optional<double> LeadingNumber(std::string_view cell) {
  const size_t first = cell.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  cell = cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
  // from_chars does not accept a leading plus sign.
  if (cell.starts_with('+')) cell.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  if (error != std::errc{} || end == cell.data() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Equal numbers fall through to the text comparison, so "1" and "1.0" still get a fixed order,
// with the shorter "1" first.
int CompareCells(std::string_view a, std::string_view b) {
  const std::optional<double> x = LeadingNumber(a);
  const std::optional<double> y = LeadingNumber(b);
  if (x && y && *x != *y) return *x < *y ? -1 : 1;
  if (x.has_value() != y.has_value()) return x ? -1 : 1;
  return CompareLowered(a, b);
}

// Returns row indices and leaves the rows in place. Earlier criteria take precedence, and a later
// one is read only on a tie.
std::vector<size_t> SortedOrder(std::span<const TableRow> rows, std::span<const SortCriterion> criteria) {
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  if (criteria.empty()) return order;
  std::ranges::stable_sort(order, [&](size_t a, size_t b) {
    for (const SortCriterion& criterion : criteria) {
      const int compared = CompareCells(CellOf(rows[a], criterion.column), CellOf(rows[b], criterion.column));
      // Descending swaps the test instead of reversing the result, so tied rows keep their
      // original order in both directions. It also puts texts ahead of numbers.
      if (compared != 0) return criterion.descending ? compared > 0 : compared < 0;
    }
    return false;
  });
  return order;
}

// `clicked` is a position in `order`, not a row index, and must be below its size. `anchor` is
// both read and updated.
std::vector<std::string> SelectionAfterClick(std::span<const TableRow> rows, std::span<const size_t> order,
                                             size_t clicked, std::span<const std::string> selection,
                                             std::string& anchor, bool multi_select, ClickModifier modifier) {
  const std::string& id = rows[order[clicked]].id;
  const bool shift = modifier == ClickModifier::kShift || modifier == ClickModifier::kCtrlShift;
  const bool ctrl = modifier == ClickModifier::kCtrl || modifier == ClickModifier::kCtrlShift;
  if (multi_select && shift) {
    const auto at_anchor = std::ranges::find_if(order, [&](size_t row) { return rows[row].id == anchor; });
    // A range replaces the old selection and leaves the anchor alone, so another Shift click
    // extends from the same row. With order {2, 0, 1}, the anchor at position 2 and a click at 0,
    // rows 2, 0 and 1 are selected. If the anchor is not in the order, the click is handled as one
    // without Shift.
    if (at_anchor != order.end()) {
      const size_t anchor_index = static_cast<size_t>(at_anchor - order.begin());
      std::vector<std::string> range;
      for (size_t index = std::min(anchor_index, clicked); index <= std::max(anchor_index, clicked); ++index) {
        range.push_back(rows[order[index]].id);
      }
      return range;
    }
  }
  anchor = id;
  if (multi_select && ctrl) {
    std::vector<std::string> toggled(selection.begin(), selection.end());
    if (std::ranges::find(toggled, id) == toggled.end()) {
      toggled.push_back(id);
    } else {
      std::erase(toggled, id);
    }
    return toggled;
  }
  return {id};
}

}  // namespace gui::detail
