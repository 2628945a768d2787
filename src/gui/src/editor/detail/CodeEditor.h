// The code editor widget: one cursor with a selection over the code text, editing keys, undo and redo that group a
// typed run into one step, find, matching brackets and error marks on lines. The model is headless; Draw (in its
// own file) shows it with Dear ImGui and turns keys, typed text and the mouse into the calls below.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/detail/CodeText.h"

struct ImFont;

namespace gui::detail {

inline constexpr int32_t kCodeTabSize = 2;

enum class CursorMove : uint8_t {
  kLeft,
  kRight,
  kUp,
  kDown,
  kWordLeft,
  kWordRight,
  kLineStart,
  kLineEnd,
  kTextStart,
  kTextEnd,
  kPageUp,
  kPageDown,
};

// The colours the editor draws with, packed as Dear ImGui colours.
struct CodeEditorPalette {
  uint32_t background = 0;
  uint32_t text = 0;
  uint32_t cursor = 0;
  uint32_t selection = 0;
  uint32_t line_number = 0;
  uint32_t current_line_number = 0;
  uint32_t current_line = 0;
  uint32_t bracket = 0;
  uint32_t find_match = 0;
  uint32_t error_number = 0;
  uint32_t error_line = 0;
  uint32_t colours[kCodeColourCount] = {};
};

class CodeEditor {
 public:
  using Range = std::pair<TextPosition, TextPosition>;

  // Replaces the text (tabs become spaces, carriage returns go) and forgets the undo history, the cursor, the
  // error marks and the find position.
  void SetText(std::string_view text);
  [[nodiscard]] std::string GetText() const { return text_.GetText(); }
  [[nodiscard]] const CodeText& Text() const { return text_; }

  // The state of the text: every edit, undo and redo gives a number of its own, and undoing back to a state gives
  // its number again, so two equal revisions mean the same text.
  [[nodiscard]] uint64_t Revision() const { return revision_; }
  // The revision, after which further typing starts a new undo step, so that undo comes back to it.
  uint64_t SealRevision();

  [[nodiscard]] TextPosition Cursor() const { return cursor_; }
  [[nodiscard]] bool HasSelection() const { return anchor_ != cursor_; }
  // Ordered start and end; none without a selection.
  [[nodiscard]] std::optional<Range> Selection() const;
  [[nodiscard]] std::string SelectedText() const;
  void SetCursor(TextPosition at, bool extend_selection = false);
  void SetSelection(TextPosition anchor, TextPosition cursor);
  void SelectAll();
  void SelectWordAt(TextPosition at);
  void Move(CursorMove move, bool extend_selection, int32_t page_lines = 20);

  // Typing: replaces the selection; tabs become spaces to the next tab stop and carriage returns go. A run of
  // typed characters is one undo step.
  void Type(std::string_view text);
  void Paste(std::string_view text);
  void NewLine();
  void Backspace();
  void DeleteForward();
  // Cut returns what it removed.
  std::string Cut();
  // Tab: with a selection, indents its lines; else spaces to the next tab stop. Shift+Tab takes up to one
  // tab stop of spaces from the start of each chosen line.
  void Indent();
  void Outdent();

  // Edits at a position, each its own undo step unless joined to the one before (an automatic indent belongs to
  // the Enter that caused it).
  void InsertAt(TextPosition at, std::string_view text, bool join_previous = false);
  void DeleteRange(TextPosition from, TextPosition to, bool join_previous = false);

  [[nodiscard]] bool CanUndo() const { return done_ > 0; }
  [[nodiscard]] bool CanRedo() const { return done_ < history_.size(); }
  void Undo();
  void Redo();

  // Error marks, by line counted from 0, with the message their tooltips show.
  void SetErrorMark(int32_t line, std::string message);
  void ClearErrorMarks();
  [[nodiscard]] const std::map<int32_t, std::string>& ErrorMarks() const { return errors_; }
  // Scrolls so that the line shows in the middle, on the next draw.
  void ScrollToLineMiddle(int32_t line) { scroll_to_middle_ = line; }

  // Find: selects the next (or previous) match from the cursor, wrapping around; false when there is none.
  bool Find(std::string_view query, bool forward, bool match_case);
  // The bracket facing the one at or before the cursor, when the cursor touches one outside strings and comments.
  [[nodiscard]] std::optional<Range> MatchingBrackets() const;

  // Drawing and input (CodeEditorDraw.cpp): a child region of `size` in the given font and size. Returns whether
  // the text changed in this frame.
  bool Draw(const char* id, float width, float height, ImFont* font, float font_size, int child_flags);
  void RequestFocus() { focus_request_ = true; }
  void SetPalette(const CodeEditorPalette& palette) { palette_ = palette; }
  // The widget had keyboard focus when it last drew.
  [[nodiscard]] bool Focused() const { return focused_; }
  // The text typed in the last drawn frame.
  [[nodiscard]] const std::string& TypedThisFrame() const { return typed_; }
  // Find's bar.
  void OpenFind();

 private:
  struct Step {
    TextPosition at;
    std::string removed;
    std::string inserted;
  };
  enum class GroupKind : uint8_t { kOther, kTyping, kDeleting };
  struct Group {
    std::vector<Step> steps;
    TextPosition cursor_before;
    TextPosition anchor_before;
    TextPosition cursor_after;
    uint64_t revision_before = 0;
    uint64_t revision_after = 0;
    GroupKind kind = GroupKind::kOther;
  };

  // Replaces `from`..`to` by `text` as one step of an undo group; a typed run extends the open group.
  void Replace(TextPosition from, TextPosition to, std::string_view text, GroupKind kind, bool join_previous);
  [[nodiscard]] std::string ExpandTabs(std::string_view text, int32_t column) const;
  void DeleteSelection(GroupKind kind);
  void Collapse(TextPosition at);
  [[nodiscard]] TextPosition WordBoundary(TextPosition from, bool forward) const;
  void IndentLines(bool outdent);

  // Drawing helpers.
  void HandleKeys(int32_t page_lines);
  void HandleMouse(float origin_x, float origin_y, float char_width, float line_height, float text_left);
  void DrawFindBar();

  CodeText text_;
  TextPosition cursor_;
  TextPosition anchor_;
  std::optional<int32_t> preferred_column_;
  std::vector<Group> history_;
  size_t done_ = 0;
  uint64_t revision_ = 0;
  uint64_t next_revision_ = 1;
  bool group_open_ = false;
  std::map<int32_t, std::string> errors_;
  std::optional<int32_t> scroll_to_middle_;
  CodeEditorPalette palette_;

  // Drawing state.
  bool focus_request_ = false;
  bool focused_ = false;
  bool cursor_moved_ = false;
  bool dragging_ = false;
  bool find_open_ = false;
  bool focus_find_ = false;
  bool find_match_case_ = false;
  std::string find_query_;
  std::string typed_;
  bool changed_ = false;
};

}  // namespace gui::detail
