// The code editor widget without drawing: random edits, undo and redo against a plain string, typed runs as one
// undo step, revisions that come back with undo, tabs and carriage returns, find, word moves and brackets.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/detail/CodeEditor.h"

namespace gui::detail {
namespace {

// The plain model: a string and a byte offset for a position (ASCII and one multi-byte character set keep it
// honest about code points).
size_t OffsetOf(const std::string& text, TextPosition at) {
  size_t offset = 0;
  // Each pass moves the offset just past the next line feed, so it ends at the first byte of the
  // wanted line. The line must exist: without a line feed to find, npos + 1 would wrap round to 0.
  for (int32_t line = 0; line < at.line; ++line) offset = text.find('\n', offset) + 1;
  // The last line has no line feed, so find gives npos and min cuts it to the text's size. For
  // "a\nbc" and {1, 1} the line starts at byte 2 and ends at 4, and column 1 is one byte in, which
  // gives offset 3.
  const size_t end = std::min(text.find('\n', offset), text.size());
  return offset + ByteOfColumn(std::string_view(text).substr(offset, end - offset), at.column);
}

TEST(CodeEditorModel, RandomEditsUndoAndRedoMatchAPlainString) {
  const std::vector<std::string> pieces{"a", "b", " ", "\n", "é", "\xF0\x9F\x98\x80", "{", "}", "xy\nz", "//", "`"};
  // The seed is fixed and the raw numbers are reduced with %, so every run makes the same edits
  // and the round and step in a failure message can be reproduced.
  std::mt19937 random(58);
  for (int round = 0; round < 20; ++round) {
    CodeEditor editor;
    std::string model = "let x = 1;\n\xF0\x9F\x98\x80 two\n";
    editor.SetText(model);
    std::vector<std::string> states{model};
    // Runs parallel to states: revisions[n] is the sealed revision of the text states[n]. The two
    // must grow together, since the undo and redo loops below read both with the same index.
    std::vector<uint64_t> revisions{editor.SealRevision()};
    for (int step = 0; step < 60; ++step) {
      const int32_t line = static_cast<int32_t>(random() % static_cast<uint32_t>(editor.Text().LineCount()));
      // Columns up to 11 are often past the end of a line, so the position is clamped first. The
      // model and the editor then work from the same valid place.
      const TextPosition at = editor.Text().Clamp({line, static_cast<int32_t>(random() % 12)});
      editor.SetCursor(at);
      const uint32_t what = random() % 3;
      if (what == 0) {
        const std::string& piece = pieces[random() % pieces.size()];
        editor.Type(piece);
        model.insert(OffsetOf(model, at), piece);
      } else if (what == 1) {
        // The range ends two columns on, in the same line or the next: {0, 5} gives {0, 7} or {1,
        // 7} before clamping. If clamping puts the end before the start, the step is skipped for
        // both the editor and the model.
        const TextPosition to = editor.Text().Clamp({at.line + static_cast<int32_t>(random() % 2), at.column + 2});
        if (to < at) continue;
        const size_t from_offset = OffsetOf(model, at);
        model.erase(from_offset, OffsetOf(model, to) - from_offset);
        editor.DeleteRange(at, to);
      } else {
        editor.Backspace();
        // Backspace at the very start of the text changes nothing, so the model is left alone
        // there too.
        if (at != TextPosition{0, 0}) {
          const size_t offset = OffsetOf(model, at);
          // Backspace removes a whole code point. The bytes of the form 10xxxxxx continue a
          // character, so the loop goes back over them to the lead byte: after F0 9F 98 80 it
          // starts at 80, passes 98 and 9F, stops at F0, and four bytes are erased.
          size_t start = offset - 1;
          while ((static_cast<unsigned char>(model[start]) & 0xC0) == 0x80) --start;
          model.erase(start, offset - start);
        }
      }
      ASSERT_EQ(editor.GetText(), model) << "round " << round << " step " << step;
      // A step that leaves the text as it was, such as an empty delete, must not add a state. The
      // undo loop expects exactly one undo step for each recorded change.
      if (states.back() != model) {
        states.push_back(model);
        revisions.push_back(editor.SealRevision());
      }
    }
    // Undo walks the states back one at a time (every step was its own: the cursor moved in between).
    for (size_t n = states.size() - 1; n > 0; --n) {
      // The revision is compared before the undo, while the text is still states[n]. The redo loop
      // further down makes the same comparison on the way forward.
      ASSERT_EQ(editor.Revision(), revisions[n]);
      editor.Undo();
      ASSERT_EQ(editor.GetText(), states[n - 1]);
    }
    // The recorded changes have used up the undo steps, which shows that no edit left an extra one
    // behind.
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_EQ(editor.Revision(), revisions.front());
    for (size_t n = 1; n < states.size(); ++n) {
      editor.Redo();
      ASSERT_EQ(editor.GetText(), states[n]);
      ASSERT_EQ(editor.Revision(), revisions[n]);
    }
    // The colouring kept line by line equals colouring the final text afresh.
    CodeText fresh;
    // The editor recolours as it is edited, so an edit that opens or closes a comment or template
    // literal has to carry over to later lines. A text set in one go has no such history and
    // serves as the reference.
    fresh.SetText(editor.GetText());
    for (int32_t n = 0; n < fresh.LineCount(); ++n) EXPECT_EQ(fresh.Line(n).colours, editor.Text().Line(n).colours);
  }
}

TEST(CodeEditorModel, TypedRunsAreOneUndoStepAndEnterOrAMoveEndsThem) {
  CodeEditor editor;
  editor.SetText("");
  // Kept to check at the end that undoing everything brings back not just the empty text but also
  // its revision.
  const uint64_t empty = editor.SealRevision();
  for (const char c : std::string("hello")) editor.Type(std::string(1, c));
  editor.NewLine();
  for (const char c : std::string("world")) editor.Type(std::string(1, c));
  // Two backspaces in a row make one step, separate from the typed word before them, so the first
  // undo brings back both letters.
  editor.Backspace();
  editor.Backspace();
  EXPECT_EQ(editor.GetText(), "hello\nwor");
  editor.Undo();  // both backspaces
  EXPECT_EQ(editor.GetText(), "hello\nworld");
  editor.Undo();  // "world"
  EXPECT_EQ(editor.GetText(), "hello\n");
  editor.Undo();  // Enter
  EXPECT_EQ(editor.GetText(), "hello");
  // Moving the cursor ends the run: X and Y join each other, but not the letters of "hello". One
  // undo therefore removes just the two, and the next removes the whole word.
  editor.SetCursor({0, 2});
  editor.Type("X");
  editor.Type("Y");
  EXPECT_EQ(editor.GetText(), "heXYllo");
  editor.Undo();
  EXPECT_EQ(editor.GetText(), "hello");
  editor.Undo();
  EXPECT_EQ(editor.GetText(), "");
  EXPECT_EQ(editor.Revision(), empty);
}

TEST(CodeEditorModel, ARevisionSealedAtSaveComesBackWithUndoAndAnotherEditGetsANewOne) {
  CodeEditor editor;
  editor.SetText("a");
  editor.SetCursor({0, 1});
  editor.Type("b");
  // Sealing also ends the typed run. Without it "c" would join "b" in one undo step, and the undo
  // below would go from "abc" straight to "a", past the saved state.
  const uint64_t saved = editor.SealRevision();
  editor.Type("c");
  EXPECT_NE(editor.Revision(), saved);
  editor.Undo();
  EXPECT_EQ(editor.GetText(), "ab");
  EXPECT_EQ(editor.Revision(), saved);
  // Undo once more and type the same letter: the same text, but not the saved state.
  editor.Undo();
  // A revision stands for a point in the edit history, not for the text. Typing "b" again starts a
  // new branch, so it gets a new number although the text equals the saved one.
  editor.Type("b");
  EXPECT_EQ(editor.GetText(), "ab");
  EXPECT_NE(editor.Revision(), saved);
}

TEST(CodeEditorModel, TabsBecomeSpacesToTheNextStopAndCarriageReturnsGo) {
  struct Case {
    const char* typed;
    TextPosition at;
    const char* expected;
  };
  // Tab stops are two columns apart. A tab at column 0 gives two spaces and at column 1 just one,
  // to reach column 2. In the last case the carriage return is dropped, and the tab is measured
  // from the start of the new line, not from where the paste began.
  const Case cases[] = {
      {"\tx", {0, 0}, "  xab"},
      {"\t", {0, 1}, "a b"},
      {"\r\n\ty", {0, 2}, "ab\n  y"},
  };
  for (const Case& test : cases) {
    CodeEditor editor;
    editor.SetText("ab");
    editor.SetCursor(test.at);
    editor.Paste(test.typed);
    EXPECT_EQ(editor.GetText(), test.expected) << test.typed;
  }
  CodeEditor loaded;
  // SetText applies the same rules as Paste: the tab after "a" fills one column, and the two
  // leading tabs give four spaces.
  loaded.SetText("a\tb\r\n\t\tc");
  EXPECT_EQ(loaded.GetText(), "a b\n    c");
}

TEST(CodeEditorModel, IndentAndOutdentWorkOnTheSelectedLines) {
  CodeEditor editor;
  editor.SetText("a\n b\n   c\nd");
  editor.SetSelection({0, 0}, {2, 1});
  editor.Indent();
  EXPECT_EQ(editor.GetText(), "  a\n   b\n     c\nd");
  // The first outdent reverses the indent. The second takes at most two spaces from each line: "a"
  // has none to lose, " b" loses its one and "   c" keeps one. Each of the three calls is its own
  // undo step, hence three undos.
  editor.Outdent();
  editor.Outdent();
  EXPECT_EQ(editor.GetText(), "a\nb\n c\nd");
  editor.Undo();
  editor.Undo();
  editor.Undo();
  EXPECT_EQ(editor.GetText(), "a\n b\n   c\nd");
  // A selection ending in column 0 leaves that line alone; without a selection Tab types to the next stop.
  editor.SetSelection({0, 0}, {1, 0});
  editor.Indent();
  EXPECT_EQ(editor.GetText(), "  a\n b\n   c\nd");
  // With no selection and the cursor at column 1, the next stop is column 2, so a single space
  // goes in after "d".
  editor.SetCursor({3, 1});
  editor.Indent();
  EXPECT_EQ(editor.Text().Line(3).text, "d ");
  // A selection within one line is indented too, never replaced by the spaces.
  editor.SetText("let a");
  editor.SelectAll();
  editor.Indent();
  EXPECT_EQ(editor.GetText(), "  let a");
  // The selection moves along with its text and does not take in the new spaces, so another Indent
  // works on the same words.
  EXPECT_EQ(editor.SelectedText(), "let a");
}

TEST(CodeEditorModel, FindSelectsMatchesForwardBackwardAndAroundTheEnd) {
  CodeEditor editor;
  editor.SetText("Foo foo\nbar FOO\nfoo");
  struct Step {
    bool forward;
    bool match_case;
    TextPosition start;
    TextPosition end;
  };
  // The steps depend on their order, as each search goes on from the match the one before it
  // selected. With match_case the backward search from {2, 0} passes over "FOO" at {1, 4} and
  // lands on {0, 4}, and the forward one passes over it again.
  const Step steps[] = {
      {true, false, {0, 0}, {0, 3}},  {true, false, {0, 4}, {0, 7}}, {true, false, {1, 4}, {1, 7}},
      {true, false, {2, 0}, {2, 3}},  {true, false, {0, 0}, {0, 3}},  // wrapped
      {false, false, {2, 0}, {2, 3}},                                 // backwards wraps to the end
      {false, true, {0, 4}, {0, 7}},  {true, true, {2, 0}, {2, 3}},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(editor.Find("foo", step.forward, step.match_case));
    EXPECT_EQ(editor.Selection()->first, step.start) << step.start.line << ":" << step.start.column;
    EXPECT_EQ(editor.Selection()->second, step.end);
  }
  // A word that is not there and an empty one both report failure rather than an empty match.
  EXPECT_FALSE(editor.Find("baz", true, false));
  EXPECT_FALSE(editor.Find("", true, false));
}

TEST(CodeEditorModel, WordMovesHomeAndDoubleClickWords) {
  CodeEditor editor;
  editor.SetText("  let été = a.b;\nnext");
  editor.SetCursor({0, 0});
  // A move to the right skips blanks and stops at the end of a word: "let" fills columns 2 to 4,
  // so the cursor lands on 5. The second move ends at 9 because an accented letter counts as one
  // column, not as its two bytes.
  editor.Move(CursorMove::kWordRight, false);
  EXPECT_EQ(editor.Cursor(), (TextPosition{0, 5}));
  editor.Move(CursorMove::kWordRight, false);
  EXPECT_EQ(editor.Cursor(), (TextPosition{0, 9}));
  editor.Move(CursorMove::kWordLeft, true);
  EXPECT_EQ(editor.SelectedText(), "été");
  editor.Move(CursorMove::kLineEnd, false);
  // From the end of a line the word move goes just to the start of the next line, not on to the
  // end of "next".
  editor.Move(CursorMove::kWordRight, false);
  EXPECT_EQ(editor.Cursor(), (TextPosition{1, 0}));
  editor.SetCursor({0, 9});
  // Home goes first to the first character that is not blank, here column 2, and from there to
  // column 0.
  editor.Move(CursorMove::kLineStart, false);
  EXPECT_EQ(editor.Cursor(), (TextPosition{0, 2}));
  editor.Move(CursorMove::kLineStart, false);
  EXPECT_EQ(editor.Cursor(), (TextPosition{0, 0}));
  editor.SelectWordAt({0, 7});
  EXPECT_EQ(editor.SelectedText(), "été");
  // Up and down keep the column they started from across a short line.
  editor.SetCursor({0, 12});
  // "next" has four columns, so the cursor is held at 4 there, while the wanted column 12 is
  // remembered for the move back up.
  editor.Move(CursorMove::kDown, false);
  EXPECT_EQ(editor.Cursor(), (TextPosition{1, 4}));
  editor.Move(CursorMove::kUp, false);
  EXPECT_EQ(editor.Cursor(), (TextPosition{0, 12}));
}

TEST(CodeEditorModel, BracketsMatchAcrossLinesButNotInsideStringsOrComments) {
  CodeEditor editor;
  editor.SetText("f(a, \")\", [\n  1 // )\n]);");
  editor.SetCursor({0, 1});
  auto match = editor.MatchingBrackets();
  ASSERT_TRUE(match);
  EXPECT_EQ(match->second, (TextPosition{2, 1}));
  editor.SetCursor({2, 0});  // before "]"
  match = editor.MatchingBrackets();
  ASSERT_TRUE(match);
  EXPECT_EQ(match->second, (TextPosition{0, 10}));
  editor.SetCursor({0, 6});  // at the quoted ")"
  EXPECT_FALSE(editor.MatchingBrackets());
}

TEST(CodeEditorModel, InsertAtJoinedToTheEnterItFollowsUndoesWithIt) {
  CodeEditor editor;
  editor.SetText("  if (a) {");
  editor.SetCursor({0, 10});
  editor.NewLine();
  // The last argument joins the insertion to the undo step before it, so a single undo removes
  // both the line feed and the four spaces. The cursor stood at the insertion point and moves
  // behind the new text.
  editor.InsertAt({1, 0}, "    ", true);
  EXPECT_EQ(editor.GetText(), "  if (a) {\n    ");
  EXPECT_EQ(editor.Cursor(), (TextPosition{1, 4}));
  editor.Undo();
  EXPECT_EQ(editor.GetText(), "  if (a) {");
}

}  // namespace
}  // namespace gui::detail
