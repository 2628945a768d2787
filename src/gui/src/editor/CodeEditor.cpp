// The code editor's headless model: cursor, selection, editing keys, undo groups, find and brackets.
#include "editor/detail/CodeEditor.h"

#include <algorithm>

#include "foundation/text/Utf8.h"

namespace gui::detail {
namespace {

// Brackets further away than this are not looked for: a frame must not walk a whole long file.
constexpr int32_t kBracketSearchLines = 2000;

// Each byte of a multi-byte UTF-8 sequence is 0x80 or above and so counts as a word byte. Word
// scans that step byte by byte therefore don't split an accented letter.
bool IsWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// Only ASCII letters change, and one byte stays one byte. Find depends on this: it searches a
// lowered copy and uses the byte offsets it gets there on the raw line.
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::ranges::transform(lowered, lowered.begin(), AsciiLower);
  return lowered;
}

// The code point's first byte at or before `byte`.
size_t CodePointStart(std::string_view line, size_t byte) {
  while (byte > 0 && (static_cast<unsigned char>(line[byte]) & 0xC0) == 0x80) --byte;
  return byte;
}

}  // namespace

// The undo steps hold positions in the old text, so the history has to go with it. The new text
// gets a fresh revision number, which keeps it distinct from the states before it.
void CodeEditor::SetText(std::string_view text) {
  // The repair comes before the tab expansion because the expansion counts columns by looking at
  // UTF-8 lead bytes.
  text_.SetText(ExpandTabs(RepairUtf8(text), 0));
  cursor_ = anchor_ = {};
  preferred_column_.reset();
  history_.clear();
  done_ = 0;
  revision_ = next_revision_++;
  group_open_ = false;
  errors_.clear();
  scroll_to_middle_.reset();
  changed_ = true;
}

// Closing the group makes the next keystroke start a new one, so Undo can come back to exactly the
// returned revision. If "ab" is typed, the revision sealed and "c" typed, the first Undo removes
// just "c"; with the group left open it would remove all three letters and skip the sealed state.
uint64_t CodeEditor::SealRevision() {
  group_open_ = false;
  return revision_;
}

// `column` is where the text will be inserted, since the width of a tab depends on it. With a tab
// size of 4, a tab at column 6 becomes 4 - 6 % 4 = 2 spaces. Carriage returns are dropped, so CRLF
// input ends up with plain newlines, and continuation bytes don't advance the column.
std::string CodeEditor::ExpandTabs(std::string_view text, int32_t column) const {
  std::string expanded;
  expanded.reserve(text.size());
  for (const char c : text) {
    if (c == '\r') continue;
    if (c == '\t') {
      const int32_t spaces = kCodeTabSize - column % kCodeTabSize;
      expanded.append(static_cast<size_t>(spaces), ' ');
      column += spaces;
      continue;
    }
    expanded += c;
    if (c == '\n') {
      column = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return expanded;
}

// The anchor lies after the cursor when the selection was made backwards. Callers get the two ends
// in text order and need not care about the direction.
std::optional<CodeEditor::Range> CodeEditor::Selection() const {
  if (!HasSelection()) return std::nullopt;
  return std::minmax(anchor_, cursor_);
}

std::string CodeEditor::SelectedText() const {
  const auto selection = Selection();
  return selection ? text_.Get(selection->first, selection->second) : std::string();
}

void CodeEditor::Collapse(TextPosition at) {
  cursor_ = anchor_ = text_.Clamp(at);
}

// An explicit cursor move closes the undo group, so typing before and after it is undone
// separately. It also forgets the preferred column, which Move has to put back after calling this.
void CodeEditor::SetCursor(TextPosition at, bool extend_selection) {
  cursor_ = text_.Clamp(at);
  if (!extend_selection) anchor_ = cursor_;
  preferred_column_.reset();
  group_open_ = false;
  cursor_moved_ = true;
}

void CodeEditor::SetSelection(TextPosition anchor, TextPosition cursor) {
  anchor_ = text_.Clamp(anchor);
  cursor_ = text_.Clamp(cursor);
  preferred_column_.reset();
  group_open_ = false;
  cursor_moved_ = true;
}

void CodeEditor::SelectAll() {
  SetSelection({0, 0}, text_.End());
}

void CodeEditor::SelectWordAt(TextPosition at) {
  at = text_.Clamp(at);
  const std::string& line = text_.Line(at.line).text;
  const size_t byte = ByteOfColumn(line, at.column);
  // Off a word, or at the end of the line, the selection covers at most the one character after
  // the position, with Clamp keeping its end inside the text.
  if (byte >= line.size() || !IsWordByte(static_cast<unsigned char>(line[byte]))) {
    SetSelection(at, text_.Clamp({at.line, at.column + 1}));
    return;
  }
  size_t start = byte;
  while (start > 0 && IsWordByte(static_cast<unsigned char>(line[start - 1]))) --start;
  size_t end = byte;
  while (end < line.size() && IsWordByte(static_cast<unsigned char>(line[end]))) ++end;
  SetSelection({at.line, ColumnOfByte(line, start)}, {at.line, ColumnOfByte(line, end)});
}

// Skips spaces first, then one run of bytes of the same class, word or non-word. In "foo  (bar" a
// forward step from column 3 passes two spaces and the bracket and stops at column 6; a backward
// step from column 5 passes the spaces and "foo" and stops at 0. At a line's edge it crosses to
// the neighbouring line, and at the edge of the text it returns `from` unchanged.
TextPosition CodeEditor::WordBoundary(TextPosition from, bool forward) const {
  const std::string& line = text_.Line(from.line).text;
  size_t byte = ByteOfColumn(line, from.column);
  if (forward) {
    if (byte >= line.size()) return from.line + 1 < text_.LineCount() ? TextPosition{from.line + 1, 0} : from;
    while (byte < line.size() && line[byte] == ' ') ++byte;
    // At the end of the line `word` is false, and the loop's own bounds check then ends it at
    // once.
    const bool word = byte < line.size() && IsWordByte(static_cast<unsigned char>(line[byte]));
    while (byte < line.size() && line[byte] != ' ' && IsWordByte(static_cast<unsigned char>(line[byte])) == word) {
      ++byte;
    }
    return {from.line, ColumnOfByte(line, byte)};
  }
  if (byte == 0) return from.line > 0 ? TextPosition{from.line - 1, text_.Line(from.line - 1).columns} : from;
  while (byte > 0 && line[byte - 1] == ' ') --byte;
  const bool word = byte > 0 && IsWordByte(static_cast<unsigned char>(line[byte - 1]));
  while (byte > 0 && line[byte - 1] != ' ' && IsWordByte(static_cast<unsigned char>(line[byte - 1])) == word) --byte;
  return {from.line, ColumnOfByte(line, CodePointStart(line, byte))};
}

void CodeEditor::Move(CursorMove move, bool extend_selection, int32_t page_lines) {
  const std::optional<Range> selection = Selection();
  TextPosition at = cursor_;
  std::optional<int32_t> keep_column;
  // Vertical moves aim for the column where the run of moves began. Going down from column 20
  // through a line of 5 columns puts the cursor at 5, and the next step down aims for 20 again.
  const auto vertical = [&](int32_t lines) {
    const int32_t column = preferred_column_.value_or(cursor_.column);
    // The line is limited separately from the column, so a page move past the last line lands on
    // that line with the column still aimed for.
    at = text_.Clamp({std::clamp(cursor_.line + lines, 0, text_.LineCount() - 1), column});
    keep_column = column;
  };
  switch (move) {
    case CursorMove::kLeft:
      // With a selection and no Shift, Left only drops the selection and goes to its start; Right
      // goes to its end in the same way.
      if (selection && !extend_selection) {
        at = selection->first;
      } else if (at.column > 0) {
        --at.column;
      } else if (at.line > 0) {
        at = {at.line - 1, text_.Line(at.line - 1).columns};
      }
      break;
    case CursorMove::kRight:
      if (selection && !extend_selection) {
        at = selection->second;
      } else if (at.column < text_.Line(at.line).columns) {
        ++at.column;
      } else if (at.line + 1 < text_.LineCount()) {
        at = {at.line + 1, 0};
      }
      break;
    case CursorMove::kUp:
      vertical(-1);
      break;
    case CursorMove::kDown:
      vertical(1);
      break;
    case CursorMove::kPageUp:
      vertical(-std::max(page_lines, 1));
      break;
    case CursorMove::kPageDown:
      vertical(std::max(page_lines, 1));
      break;
    case CursorMove::kWordLeft:
      at = WordBoundary(at, false);
      break;
    case CursorMove::kWordRight:
      at = WordBoundary(at, true);
      break;
    case CursorMove::kLineStart: {
      // Home goes to the first non-blank character, and from there to the line's start.
      const std::string& line = text_.Line(at.line).text;
      // A line of nothing but spaces gives npos, and the min turns that into the line's length.
      // The byte offset serves as a column because only spaces come before it.
      const auto indent = static_cast<int32_t>(std::min(line.find_first_not_of(' '), line.size()));
      at.column = at.column == indent ? 0 : indent;
      break;
    }
    case CursorMove::kLineEnd:
      at.column = text_.Line(at.line).columns;
      break;
    case CursorMove::kTextStart:
      at = {0, 0};
      break;
    case CursorMove::kTextEnd:
      at = text_.End();
      break;
  }
  SetCursor(at, extend_selection);
  // SetCursor has just cleared the preferred column, so it is stored afterwards. For horizontal
  // moves `keep_column` is empty and the column stays forgotten.
  preferred_column_ = keep_column;
}

// Typing, pasting, deleting and indenting all end here; Undo and Redo change the text directly. It
// swaps the range, records it as a step and then either extends the last undo group or opens a new
// one. The ends may come in either order.
void CodeEditor::Replace(TextPosition from, TextPosition to, std::string_view text, GroupKind kind,
                         bool join_previous) {
  from = text_.Clamp(from);
  to = text_.Clamp(to);
  if (to < from) std::swap(from, to);
  std::string removed = text_.Get(from, to);
  // An edit that changes nothing returns before the history is cut, so it does not cost the user
  // the Redo steps.
  if (removed.empty() && text.empty()) return;
  // A new edit discards the undone groups. After this, history_.back() is the last group still
  // applied, provided done_ is above zero.
  history_.resize(done_);
  const TextPosition cursor_before = cursor_;
  const TextPosition anchor_before = anchor_;
  text_.Erase(from, to);
  const TextPosition end = text_.Insert(from, text);
  Group* group = nullptr;
  // `join_previous` extends the last group whatever its kind; otherwise the group must still be
  // open and of the same kind. With no applied group to extend, a new one is opened below.
  if (done_ > 0 && (join_previous || (group_open_ && history_.back().kind == kind))) {
    Group& last = history_.back();
    Step& step = last.steps.back();
    if (join_previous) {
      last.steps.push_back({from, std::move(removed), std::string(text)});
      group = &last;
    } else if (kind == GroupKind::kTyping && removed.empty() && from == PositionAfter(step.at, step.inserted)) {
      // Typing that continues where the last step ended is appended to it: "a" at column 0 and "b"
      // at column 1 become one step inserting "ab". Typing over a selection has removed text, so
      // it starts its own group, which later letters can extend.
      step.inserted += text;
      group = &last;
    } else if (kind == GroupKind::kDeleting && text.empty() && step.inserted.empty() &&
               (to == step.at || from == step.at)) {
      // Backspace grows the removed run leftwards, Delete rightwards.
      step.removed = to == step.at ? removed + step.removed : step.removed + removed;
      step.at = from;
      group = &last;
    }
  }
  if (group == nullptr) {
    history_.push_back({.steps = {Step{from, std::move(removed), std::string(text)}},
                        .cursor_before = cursor_before,
                        .anchor_before = anchor_before,
                        .revision_before = revision_,
                        .kind = kind});
    done_ = history_.size();
    group = &history_.back();
  }
  // A merged edit advances only revision_after. The group's revision_before stays that of its
  // first edit, which is the state Undo returns to.
  revision_ = group->revision_after = next_revision_++;
  Collapse(end);
  group->cursor_after = cursor_;
  preferred_column_.reset();
  // Typing and single deletions leave the group open for the next key. An edit of kind kOther
  // closes it, so a paste or a new line is not merged with the typing after it.
  group_open_ = kind != GroupKind::kOther;
  cursor_moved_ = true;
  changed_ = true;
}

void CodeEditor::Type(std::string_view text) {
  const std::string repaired = RepairUtf8(text);
  // The replaced text begins at the selection's start, wherever the cursor is, so tabs are
  // measured from there.
  const TextPosition start = Selection() ? Selection()->first : cursor_;
  const std::string expanded = ExpandTabs(repaired, start.column);
  // Only a single character that isn't a newline may merge with its neighbours; longer text
  // becomes an undo group of its own.
  const bool one_character = CountUtf8CodePoints(expanded) == 1 && expanded != "\n";
  Replace(anchor_, cursor_, expanded, one_character ? GroupKind::kTyping : GroupKind::kOther, false);
}

void CodeEditor::Paste(std::string_view text) {
  const TextPosition start = Selection() ? Selection()->first : cursor_;
  Replace(anchor_, cursor_, ExpandTabs(RepairUtf8(text), start.column), GroupKind::kOther, false);
}

void CodeEditor::NewLine() {
  Replace(anchor_, cursor_, "\n", GroupKind::kOther, false);
}

void CodeEditor::DeleteSelection(GroupKind kind) {
  Replace(anchor_, cursor_, {}, kind, false);
}

void CodeEditor::Backspace() {
  if (HasSelection()) return DeleteSelection(GroupKind::kOther);
  TextPosition from = cursor_;
  if (from.column > 0) {
    // At column 0 the range runs from the end of the previous line to the cursor, which is just
    // the newline, so the two lines are joined.
    --from.column;
  } else if (from.line > 0) {
    from = {from.line - 1, text_.Line(from.line - 1).columns};
  } else {
    return;
  }
  Replace(from, cursor_, {}, GroupKind::kDeleting, false);
}

void CodeEditor::DeleteForward() {
  if (HasSelection()) return DeleteSelection(GroupKind::kOther);
  TextPosition to = cursor_;
  if (to.column < text_.Line(to.line).columns) {
    ++to.column;
  } else if (to.line + 1 < text_.LineCount()) {
    to = {to.line + 1, 0};
  } else {
    return;
  }
  Replace(cursor_, to, {}, GroupKind::kDeleting, false);
}

std::string CodeEditor::Cut() {
  // The text has to be copied out before the deletion, because the selection is gone afterwards.
  std::string cut = SelectedText();
  if (!cut.empty()) DeleteSelection(GroupKind::kOther);
  return cut;
}

// Changes each line with its own Replace and joins them into one group, so a single Undo reverts
// the whole block. The selection is carried along in copies, since each Replace moves the real
// cursor.
void CodeEditor::IndentLines(bool outdent) {
  const std::optional<Range> selection = Selection();
  const int32_t first = selection ? selection->first.line : cursor_.line;
  int32_t last = selection ? selection->second.line : cursor_.line;
  if (selection && last > first && selection->second.column == 0) --last;
  TextPosition anchor = anchor_;
  TextPosition cursor = cursor_;
  bool joined = false;
  for (int32_t line = first; line <= last; ++line) {
    const std::string& text = text_.Line(line).text;
    int32_t shift = kCodeTabSize;
    if (outdent) {
      // At most one tab's worth of leading spaces is removed, and a line of only spaces counts
      // them all. With a tab size of 4, a line that begins with two spaces gets a shift of -2.
      shift = -static_cast<int32_t>(std::min<size_t>(
          text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '), kCodeTabSize));
      if (shift == 0) continue;
      Replace({line, 0}, {line, -shift}, {}, GroupKind::kOther, joined);
    } else {
      // Empty lines inside a block stay empty and gain no trailing spaces.
      if (text.empty() && first != last) continue;
      Replace({line, 0}, {line, 0}, std::string(kCodeTabSize, ' '), GroupKind::kOther, joined);
    }
    // Set only after a real change, so skipped lines at the top don't make the first edit join an
    // unrelated earlier group.
    joined = true;
    for (TextPosition* end : {&anchor, &cursor}) {
      if (end->line == line && (end->column > 0 || !outdent)) end->column = std::max(0, end->column + shift);
    }
  }
  // Without any change no group was recorded, and the history may even be empty, so
  // history_.back() must not be touched.
  if (!joined) return;
  anchor_ = text_.Clamp(anchor);
  cursor_ = text_.Clamp(cursor);
  // The last Replace stored its own end position. Overwriting it makes Redo put the cursor where
  // it stands now.
  history_.back().cursor_after = cursor_;
}

void CodeEditor::Indent() {
  // A selection is indented, never replaced.
  if (HasSelection()) return IndentLines(false);
  // Fills up to the next tab stop: with a tab size of 4, column 5 gets three spaces.
  Replace(cursor_, cursor_, std::string(static_cast<size_t>(kCodeTabSize - cursor_.column % kCodeTabSize), ' '),
          GroupKind::kTyping, false);
}

void CodeEditor::Outdent() {
  IndentLines(true);
}

void CodeEditor::InsertAt(TextPosition at, std::string_view text, bool join_previous) {
  const TextPosition cursor = cursor_;
  const TextPosition anchor = anchor_;
  Replace(at, at, ExpandTabs(RepairUtf8(text), text_.Clamp(at).column), GroupKind::kOther, join_previous);
  // The cursor stays where it was unless the insertion was at it.
  if (cursor != at || anchor != at) {
    cursor_ = text_.Clamp(cursor);
    anchor_ = text_.Clamp(anchor);
  }
  // Empty text records nothing, so there may be no group to update.
  if (done_ > 0) history_.back().cursor_after = cursor_;
}

// The ends may be given in either order, and the cursor is left where the removed text began.
void CodeEditor::DeleteRange(TextPosition from, TextPosition to, bool join_previous) {
  Replace(from, to, {}, GroupKind::kOther, join_previous);
}

void CodeEditor::Undo() {
  if (!CanUndo()) return;
  const Group& group = history_[--done_];
  // Steps are undone last to first, because each position refers to the text as the steps before
  // it left it.
  for (auto step = group.steps.rbegin(); step != group.steps.rend(); ++step) {
    text_.Erase(step->at, PositionAfter(step->at, step->inserted));
    text_.Insert(step->at, step->removed);
  }
  cursor_ = text_.Clamp(group.cursor_before);
  anchor_ = text_.Clamp(group.anchor_before);
  // Going back to the old number, not a new one, lets a caller see that the text is again the one
  // it sealed.
  revision_ = group.revision_before;
  group_open_ = false;
  cursor_moved_ = true;
  changed_ = true;
}

void CodeEditor::Redo() {
  if (!CanRedo()) return;
  // The group stayed in the history when it was undone; only done_ moved. Its steps are applied
  // first to last, and no selection is restored, just the cursor.
  const Group& group = history_[done_++];
  for (const Step& step : group.steps) {
    text_.Erase(step.at, PositionAfter(step.at, step.removed));
    text_.Insert(step.at, step.inserted);
  }
  Collapse(group.cursor_after);
  revision_ = group.revision_after;
  group_open_ = false;
  cursor_moved_ = true;
  changed_ = true;
}

// `line` counts from zero, as the text's lines do. A second message for the same line replaces the
// first.
void CodeEditor::SetErrorMark(int32_t line, std::string message) {
  errors_[line] = std::move(message);
}

void CodeEditor::ClearErrorMarks() {
  errors_.clear();
}

bool CodeEditor::Find(std::string_view query, bool forward, bool match_case) {
  // The search goes line by line, so a query with a newline could not match.
  if (query.empty() || query.find('\n') != std::string_view::npos) return false;
  const std::string needle = match_case ? std::string(query) : Lowered(query);
  const std::optional<Range> selection = Selection();
  // Starting at the far edge of the selection makes repeated searches step past the match that is
  // currently selected.
  const TextPosition start =
      forward ? (selection ? selection->second : cursor_) : (selection ? selection->first : cursor_);
  const int32_t count = text_.LineCount();
  const auto select = [&](int32_t line, size_t byte) {
    const std::string& text = text_.Line(line).text;
    SetSelection({line, ColumnOfByte(text, byte)}, {line, ColumnOfByte(text, byte + needle.size())});
    return true;
  };
  // Every line once from the start's line, then the start's line again for the part not yet searched.
  for (int32_t step = 0; step <= count; ++step) {
    const int32_t line = forward ? (start.line + step) % count : ((start.line - step) % count + count) % count;
    const std::string& raw = text_.Line(line).text;
    const std::string text = match_case ? raw : Lowered(raw);
    const size_t at = ByteOfColumn(text, start.column);
    if (forward) {
      const size_t from = step == 0 ? at : 0;
      const size_t found = text.find(needle, from);
      // On the last pass only a match that ends by the starting point counts, as the rest was
      // searched first. If the selected match is the only one, it is found again here.
      if (found != std::string::npos && (step < count || found + needle.size() <= at)) return select(line, found);
    } else {
      const size_t limit = step == 0 ? at : text.size();
      // Without this check the subtraction below would wrap around when less text than the needle
      // is left.
      if (limit < needle.size()) continue;
      const size_t found = text.rfind(needle, limit - needle.size());
      if (found != std::string::npos && (step < count || found >= at)) return select(line, found);
    }
  }
  return false;
}

std::optional<CodeEditor::Range> CodeEditor::MatchingBrackets() const {
  constexpr std::string_view kOpen = "([{";
  constexpr std::string_view kClose = ")]}";
  const CodeLine& line = text_.Line(cursor_.line);
  const size_t cursor_byte = ByteOfColumn(line.text, cursor_.column);
  // The bracket after the cursor first, then the one before it.
  for (const size_t byte : {cursor_byte, cursor_byte - 1}) {
    // Only brackets coloured as punctuation take part, both here and in the scan; colours are
    // stored per byte.
    if (byte >= line.text.size() || line.colours[byte] != CodeColour::kPunctuation) continue;
    const char c = line.text[byte];
    const size_t open_kind = kOpen.find(c);
    const size_t close_kind = kClose.find(c);
    if (open_kind == std::string_view::npos && close_kind == std::string_view::npos) continue;
    const bool forward = open_kind != std::string_view::npos;
    const char self = c;
    const char other = forward ? kClose[open_kind] : kOpen[close_kind];
    // The scan starts on the bracket itself, which raises the depth to 1. In "(a(b))" the depth
    // goes 1, 2, 1, 0 and the match is at byte 5. Only the one kind of bracket is counted.
    int32_t depth = 0;
    int32_t at_line = cursor_.line;
    auto at_byte = static_cast<int64_t>(byte);
    // The stop line is exclusive: one past the last line going forward, -1 going backward, or the
    // search limit if that comes sooner.
    const int32_t stop = forward ? std::min(text_.LineCount(), cursor_.line + kBracketSearchLines)
                                 : std::max(-1, cursor_.line - kBracketSearchLines);
    while (at_line != stop) {
      const CodeLine& scanned = text_.Line(at_line);
      for (; at_byte >= 0 && at_byte < static_cast<int64_t>(scanned.text.size()); at_byte += forward ? 1 : -1) {
        const auto n = static_cast<size_t>(at_byte);
        if (scanned.colours[n] != CodeColour::kPunctuation) continue;
        if (scanned.text[n] == self) {
          ++depth;
        } else if (scanned.text[n] == other && --depth == 0) {
          return Range{{cursor_.line, ColumnOfByte(line.text, byte)}, {at_line, ColumnOfByte(scanned.text, n)}};
        }
      }
      at_line += forward ? 1 : -1;
      if (at_line >= 0 && at_line < text_.LineCount()) {
        // Going backward an empty line gives -1, so the inner loop skips it.
        at_byte = forward ? 0 : static_cast<int64_t>(text_.Line(at_line).text.size()) - 1;
      }
    }
  }
  return std::nullopt;
}

}  // namespace gui::detail
