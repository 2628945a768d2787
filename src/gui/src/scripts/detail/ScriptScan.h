// The script editor's editing aids, all resting on one line-by-line scan of JavaScript that follows comments,
// strings and bracket depth: the indentation of a new line, the dedent of a typed closing bracket, and the text
// that "Run Selection" sends to the console.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editor/detail/CodeText.h"

namespace gui::detail {

struct ScanState {
  bool in_block_comment = false;
  // The quote that opened the current string, or 0.
  char open_quote = 0;
  // Opened minus closed brackets; may go below 0.
  int32_t depth = 0;
};

// Scans one line from `state`; a template literal and a block comment stay open past its end, other strings close.
// Regular-expression literals are not recognised.
ScanState ScanLine(std::string_view line, ScanState state);

// Lines by number, `count` of them.
struct LineSource {
  int32_t count = 0;
  std::function<std::string_view(int32_t)> line;
};

// The indentation for line `n` after Enter: line n-1's leading spaces and tabs, plus two spaces when that line
// opened more brackets than it closed. Empty for the first line.
std::string NewLineIndent(const LineSource& lines, int32_t n);

// Whether a closing bracket just typed at `column` (the cursor right after it) as the line's first non-blank
// character, on a line starting with at least two spaces, takes two spaces of indentation away.
bool DedentsTypedBracket(std::string_view line, int32_t column);

struct RunSelectionChoice {
  // Empty when only blanks were chosen: nothing runs.
  std::string text;
  // The line the cursor moves to, when it exists.
  std::optional<int32_t> resume_line;
};

// What Run Selection sends: the selection as it stands, or the cursor's line with the following lines while
// brackets, a template literal or a block comment stay open.
RunSelectionChoice ChooseRunSelection(const LineSource& lines, TextPosition cursor,
                                      std::optional<std::pair<TextPosition, TextPosition>> selection,
                                      const std::function<std::string(TextPosition, TextPosition)>& selected_text);

}  // namespace gui::detail
