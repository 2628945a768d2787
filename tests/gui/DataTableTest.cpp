// The data table: its order of rows, its selection rules, header clicks, activation, and the kept sort.
#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "detail/TableOrder.h"
#include "gui/DataTable.h"

namespace gui {
namespace {

// The id is the row's index as text, so a selection such as {"2", "4"} reads directly as row
// numbers.
std::vector<TableRow> RowsOf(const std::vector<std::string>& cells) {
  std::vector<TableRow> rows;
  for (size_t i = 0; i < cells.size(); ++i) rows.push_back({.id = std::to_string(i), .cells = {cells[i]}});
  return rows;
}

// SortedOrder returns indices into the rows and leaves the rows where they are; the cells are
// looked up through them.
std::vector<std::string> CellsInOrder(const std::vector<TableRow>& rows, bool descending) {
  const std::vector<detail::SortCriterion> criteria{{.column = 0, .descending = descending}};
  std::vector<std::string> cells;
  for (const size_t index : detail::SortedOrder(rows, criteria)) cells.push_back(rows[index].cells[0]);
  return cells;
}

TEST(TableOrder, NumbersLeadThenTextsWithoutCase) {
  // The leading numbers are 10, 9.5, 3 and 2, with spaces and a plus sign accepted. Compared as
  // text, "10 m" would come before "9.5 m". The empty cell counts as text and precedes "abc".
  // Descending turns the complete order round, so texts then lead.
  const std::vector<TableRow> rows = RowsOf({"10 m", "9.5 m", "abc", "", "+3", "  2"});
  EXPECT_EQ(CellsInOrder(rows, false), (std::vector<std::string>{"  2", "+3", "9.5 m", "10 m", "", "abc"}));
  EXPECT_EQ(CellsInOrder(rows, true), (std::vector<std::string>{"abc", "", "10 m", "9.5 m", "+3", "  2"}));

  // Equal but for case: the caller's order stays, either way.
  const std::vector<TableRow> cased = RowsOf({"Oak", "oak", "OAK"});
  EXPECT_EQ(CellsInOrder(cased, false), (std::vector<std::string>{"Oak", "oak", "OAK"}));
  EXPECT_EQ(CellsInOrder(cased, true), (std::vector<std::string>{"Oak", "oak", "OAK"}));
  // A multi-byte first letter sorts before ASCII; a whole multi-line cell is compared.
  EXPECT_EQ(CellsInOrder(RowsOf({"zinc", "Éclat", "a\nz", "a\nb"}), false),
            (std::vector<std::string>{"Éclat", "a\nb", "a\nz", "zinc"}));
  EXPECT_EQ(detail::LeadingNumber("1.100 m"), 1.1);
  // Neither "inf" nor a lone sign is a number, so such cells sort among the texts.
  EXPECT_EQ(detail::LeadingNumber("inf"), std::nullopt);
  EXPECT_EQ(detail::LeadingNumber("-"), std::nullopt);
  // Rows with too few cells compare as empty.
  std::vector<TableRow> short_rows = RowsOf({"b", "a"});
  // This row has no cells at all. It sorts as an empty text, ahead of "a" at index 1 and "b" at
  // index 0.
  short_rows.push_back({.id = "x"});
  EXPECT_EQ(detail::SortedOrder(short_rows, std::vector<detail::SortCriterion>{{.column = 0}}),
            (std::vector<size_t>{2, 1, 0}));
}

TEST(TableSelection, RangesToggleAndTheAnchor) {
  const std::vector<TableRow> rows = RowsOf({"a", "b", "c", "d", "e", "f"});
  const std::vector<size_t> order{0, 1, 2, 3, 4, 5};
  using detail::ClickModifier;
  std::string anchor;
  std::vector<std::string> selection;
  // Selection and anchor carry over from click to click, so the expectations below depend on the
  // order of the calls.
  const auto click = [&](size_t row, ClickModifier modifier, bool multi = true) {
    selection = detail::SelectionAfterClick(rows, order, row, selection, anchor, multi, modifier);
  };
  // Shift on a table never clicked: just the row; with Ctrl too, a toggle.
  click(3, ClickModifier::kShift);
  EXPECT_EQ(selection, (std::vector<std::string>{"3"}));
  click(4, ClickModifier::kCtrlShift);
  EXPECT_EQ(selection, (std::vector<std::string>{"3", "4"})) << "a range from the anchor";
  // An empty anchor beside a selection: there is no row to start a range from, so Ctrl+Shift adds
  // row 4 to the selected row 1.
  anchor.clear();
  selection = {"1"};
  click(4, ClickModifier::kCtrlShift);
  EXPECT_EQ(selection, (std::vector<std::string>{"1", "4"}));

  selection.clear();
  anchor.clear();
  // The plain click puts the anchor on row 2, and Shift on 5 selects 2 to 5. Ctrl on 3 takes that
  // row out but still moves the anchor there, so Shift on 1 gives 1 to 3 and replaces the earlier
  // selection.
  click(2, ClickModifier::kNone);
  click(5, ClickModifier::kShift);
  EXPECT_EQ(selection, (std::vector<std::string>{"2", "3", "4", "5"}));
  click(3, ClickModifier::kCtrl);
  EXPECT_EQ(selection, (std::vector<std::string>{"2", "4", "5"}));
  click(1, ClickModifier::kShift);
  EXPECT_EQ(selection, (std::vector<std::string>{"1", "2", "3"}));
  // Single selection ignores the modifiers.
  click(5, ClickModifier::kShift, false);
  EXPECT_EQ(selection, (std::vector<std::string>{"5"}));
}

class DataTableTest : public gui_test::WidgetHarness {
 protected:
  void DrawBody() {
    // Taken before the table moves the cursor. Clicks are worked out from this point, so a test
    // has to draw one frame before its first click.
    table_top = ImGui::GetCursorScreenPos();
    // A true result is counted, which lets the tests tell a change reported once from one reported
    // in several frames.
    changes += DataTable("sizes", columns, rows, selection,
                         {.multiSelect = false, .visibleRows = 8, .activated = with_activation ? &activated : nullptr})
                   ? 1
                   : 0;
  }
  // One line of text plus the cell padding above and below. With a font size of 13 and a padding
  // of 2 a row is 17 high, and the centre of row 1 lies 1.5 * 17 = 25.5 below the table's top.
  float RowHeight() const { return ImGui::GetFontSize() + 2 * ImGui::GetStyle().CellPadding.y; }
  // The centre of the header (row 0) or of a shown row (1 on).
  ImVec2 RowCenter(int row) const {
    return {table_top.x + 40, table_top.y + (static_cast<float>(row) + 0.5f) * RowHeight()};
  }
  // Rests over the point past the double-click time, then clicks.
  void ClickAt(ImVec2 at) {
    MoveMouse(at);
    // Without these frames, two clicks at nearby places could count as a double-click and activate
    // a row instead of just selecting it.
    for (int frame = 0; frame < 20; ++frame) Draw();
    Click(at, [&] { DrawBody(); });
  }
  void ClickRow(int row) { ClickAt(RowCenter(row)); }
  void ClickHeader(int column) {
    ClickAt({table_top.x + 40 + static_cast<float>(column) * 300, table_top.y + RowHeight() / 2});
  }
  void Draw() {
    Frame([&] { DrawBody(); });
  }

  std::vector<TableColumn> columns{{.title = "Name"}, {.title = "Size", .numeric = true}};
  std::vector<TableRow> rows{{.id = "small", .cells = {"Small", "2 m"}},
                             {.id = "large", .cells = {"Large", "30 m"}},
                             {.id = "middle", .cells = {"Middle", "9 m"}}};
  std::vector<std::string> selection;
  std::optional<std::string> activated;
  bool with_activation = true;
  ImVec2 table_top;
  int changes = 0;
};

TEST_F(DataTableTest, ANumericHeaderSortsDescendingThenAscendingThenAsGiven) {
  Draw();
  // The first click on the numeric header puts 30 m on top, the second 2 m. The third returns to
  // the given order, which also begins with "small".
  const std::vector<std::string> expected_first{"large", "small", "small"};
  for (const std::string& first : expected_first) {
    ClickHeader(1);
    ClickRow(1);
    EXPECT_EQ(selection, std::vector<std::string>{first});
  }
}

TEST_F(DataTableTest, AChangedRowIsSortedAgain) {
  Draw();
  ClickHeader(1);
  ClickRow(1);
  EXPECT_EQ(selection, std::vector<std::string>{"large"});
  // 90 m now exceeds 30 m, so "middle" moves to the first row without another click on the header:
  // the kept sort is applied to the new cells.
  rows[2].cells[1] = "90 m";
  ClickRow(1);
  EXPECT_EQ(selection, std::vector<std::string>{"middle"});
}

TEST_F(DataTableTest, ClicksSelectOnceAndADoubleClickActivates) {
  with_activation = false;
  Draw();
  ClickRow(2);
  EXPECT_EQ(selection, std::vector<std::string>{"large"});
  EXPECT_EQ(changes, 1);
  // Click() directly, without the wait in ClickAt(), so this falls within the double-click time of
  // the click before.
  Click(RowCenter(2), [&] { DrawBody(); });
  EXPECT_EQ(changes, 1) << "the selected row clicked again, a double-click without activation";
  ClickRow(3);
  EXPECT_EQ(changes, 2);
  with_activation = true;
  ClickRow(1);
  Click(RowCenter(1), [&] { DrawBody(); });
  EXPECT_EQ(activated, "small");
  EXPECT_EQ(selection, std::vector<std::string>{"small"});
  // Selecting "small" was the third change. The double-click leaves the selection as it is, yet
  // its activation is reported as well and makes the fourth.
  EXPECT_EQ(changes, 4);
}

TEST_F(DataTableTest, NoColumnsDrawNothing) {
  columns.clear();
  float before = 0;
  float after = 0;
  Frame([&] {
    before = ImGui::GetCursorPosY();
    DrawBody();
    after = ImGui::GetCursorPosY();
  });
  // With no columns the cursor must not move, so whatever is drawn next is not pushed down.
  EXPECT_EQ(before, after);
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace gui
