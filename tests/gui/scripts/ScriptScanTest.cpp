// The editing aids: the indentation after Enter, the dedent of a typed closing bracket and the text Run Selection
// sends, with the scan of comments, strings and template literals they rest on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/detail/CodeText.h"
#include "scripts/detail/ScriptScan.h"

namespace gui::detail {
namespace {

// Presents a CodeText through the line callback that the scan functions take. Source() captures
// this and hands out views into text, so a Lines object must outlive the LineSource made from it.
struct Lines {
  explicit Lines(std::string_view source) { text.SetText(source); }
  LineSource Source() const {
    return {.count = text.LineCount(), .line = [this](int32_t n) -> std::string_view { return text.Line(n).text; }};
  }
  RunSelectionChoice Choose(TextPosition cursor,
                            std::optional<std::pair<TextPosition, TextPosition>> selection = std::nullopt) const {
    return ChooseRunSelection(Source(), cursor, selection,
                              [this](TextPosition from, TextPosition to) { return text.Get(from, to); });
  }
  CodeText text;
};

TEST(ScriptScan, NewLineIndentFollowsThePreviousLineAndItsOpenBrackets) {
  struct Case {
    const char* source;
    int32_t line;
    const char* indent;
  };
  const Case cases[] = {
      {"  if (a) {\n", 1, "    "}, {"    }\n", 1, "    "}, {"\t x = [\n", 1, "\t   "},
      {"  f(\"(\");\n", 1, "  "},  {"  // {\n", 1, "  "},  {"a = `\n  {\n", 2, "  "},
      {"/* {\n  {\n", 2, "  "},    {"x\n", 0, ""},         {"  f(a)(\n", 1, "    "},
  };
  for (const Case& test : cases) {
    const Lines lines(test.source);
    EXPECT_EQ(NewLineIndent(lines.Source(), test.line), test.indent) << test.source;
  }
}

TEST(ScriptScan, ATypedClosingBracketLosesTwoSpacesOnlyAsTheLinesFirstCharacter) {
  struct Case {
    const char* line;
    int32_t column;
    bool dedents;
  };
  // The column is the cursor's place after the typed bracket, so the bracket is at column - 1: 4
  // for the first case. Only blanks may stand before it, and two of them must be spaces that can
  // be removed, which rules out " }" and the line with tabs. At column 4 of "    }" the character
  // before the cursor is a space, not a bracket.
  const Case cases[] = {
      {"    }", 5, true},  {"  ]", 3, true},    {"a }", 3, false},   {" }", 2, false},
      {"\t\t}", 3, false}, {"    )x", 5, true}, {"    }", 4, false}, {"", 0, false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(DedentsTypedBracket(test.line, test.column), test.dedents) << test.line << " @" << test.column;
  }
}

TEST(ScriptScan, RunSelectionTakesWholeStatementsAndWalksOn) {
  const Lines lines("const a = [\n  1,\n];\n\nb(`x\ny`);\nlast");
  struct Case {
    int32_t line;
    const char* text;
    std::optional<int32_t> resume;
  };
  const Case cases[] = {
      {0, "const a = [\n  1,\n];", 3}, {3, "", 4}, {4, "b(`x\ny`);", 6}, {6, "last", std::nullopt},
      {9, "", std::nullopt},
  };
  for (const Case& test : cases) {
    const RunSelectionChoice choice = lines.Choose({test.line, 0});
    EXPECT_EQ(choice.text, test.text) << test.line;
    EXPECT_EQ(choice.resume_line, test.resume) << test.line;
  }
}

TEST(ScriptScan, RunSelectionSendsTheSelectionAndResumesAfterIt) {
  const Lines lines("a();\nb();\nc();");
  const RunSelectionChoice mid_line = lines.Choose({1, 2}, std::pair{TextPosition{0, 0}, TextPosition{1, 2}});
  EXPECT_EQ(mid_line.text, "a();\nb(");
  EXPECT_EQ(mid_line.resume_line, 2);
  const RunSelectionChoice line_start = lines.Choose({1, 0}, std::pair{TextPosition{0, 0}, TextPosition{1, 0}});
  EXPECT_EQ(line_start.text, "a();\n");
  EXPECT_EQ(line_start.resume_line, 1);
  // Column 4 is the end of "a();", so the selection holds just the line feed, and a selection of
  // nothing but blank text sends an empty string.
  EXPECT_EQ(lines.Choose({1, 0}, std::pair{TextPosition{0, 4}, TextPosition{1, 0}}).text, "");
}

}  // namespace
}  // namespace gui::detail
