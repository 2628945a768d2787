// The script editor's editing aids from one JavaScript scan: indents, dedents and the run selection.
#include "scripts/detail/ScriptScan.h"

#include <algorithm>

namespace gui::detail {
namespace {

// Tracks brackets, quotes and comments across lines to choose indents, dedents and the code to
// run. ScanLine carries the state from line to line, and the other functions compare or follow
// that state. Here only a positive depth counts as open, so a stray closing bracket does not pull
// in further lines.
bool StillOpen(const ScanState& state) {
  return state.depth > 0 || state.open_quote == '`' || state.in_block_comment;
}

bool OnlyBlanks(std::string_view text) {
  return text.find_first_not_of(" \t\n") == std::string_view::npos;
}

}  // namespace

ScanState ScanLine(std::string_view line, ScanState state) {
  for (size_t n = 0; n < line.size(); ++n) {
    const char c = line[n];
    const char next = n + 1 < line.size() ? line[n + 1] : '\0';
    if (state.in_block_comment) {
      if (c == '*' && next == '/') {
        state.in_block_comment = false;
        ++n;
      }
    } else if (state.open_quote != 0) {
      if (c == '\\') {
        // The escaped character is passed over, so \" does not end the string.
        ++n;
      } else if (c == state.open_quote) {
        state.open_quote = 0;
      }
    } else if (c == '/' && next == '/') {
      break;
    } else if (c == '/' && next == '*') {
      state.in_block_comment = true;
      ++n;
    } else if (c == '"' || c == '\'' || c == '`') {
      state.open_quote = c;
    } else if (c == '(' || c == '[' || c == '{') {
      ++state.depth;
    } else if (c == ')' || c == ']' || c == '}') {
      --state.depth;
    }
  }
  // Single and double quotes end with their line; only a backtick string goes on to the next.
  if (state.open_quote != '`') state.open_quote = 0;
  return state;
}

std::string NewLineIndent(const LineSource& lines, int32_t n) {
  if (n <= 0 || n > lines.count) return {};
  const std::string_view previous = lines.line(n - 1);
  // With no other character found the search gives npos, and min then takes the whole blank line
  // as the indent.
  std::string indent(previous.substr(0, std::min(previous.find_first_not_of(" \t"), previous.size())));
  ScanState state;
  // Scanning from the top shows whether the previous line began inside a comment or a template
  // string, where brackets do not count.
  for (int32_t line = 0; line < n - 1; ++line) state = ScanLine(lines.line(line), state);
  // Only the net change matters: "} else {" adds nothing, and "f(() => {" opens two brackets but
  // adds one step.
  if (ScanLine(previous, state).depth > state.depth) indent += "  ";
  return indent;
}

bool DedentsTypedBracket(std::string_view line, int32_t column) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || static_cast<int64_t>(first) + 1 != column) return false;
  const char c = line[first];
  if (c != ')' && c != ']' && c != '}') return false;
  // Needs two leading spaces to remove; a line indented by tabs is left alone.
  return line.find_first_not_of(' ') >= 2;
}

RunSelectionChoice ChooseRunSelection(const LineSource& lines, TextPosition cursor,
                                      std::optional<std::pair<TextPosition, TextPosition>> selection,
                                      const std::function<std::string(TextPosition, TextPosition)>& selected_text) {
  RunSelectionChoice choice;
  int32_t resume = 0;
  if (selection) {
    choice.text = selected_text(selection->first, selection->second);
    resume = selection->second.line + (selection->second.column == 0 ? 0 : 1);
  } else {
    int32_t line = cursor.line;
    if (line >= 0 && line < lines.count) {
      choice.text = lines.line(line);
      ScanState state = ScanLine(choice.text, {});
      while (StillOpen(state) && line + 1 < lines.count) {
        ++line;
        const std::string_view next = lines.line(line);
        choice.text += '\n';
        choice.text += next;
        state = ScanLine(next, state);
      }
    }
    resume = line + 1;
  }
  // Blank text runs nothing, yet the resume line is still set, so the cursor steps over empty
  // lines.
  if (OnlyBlanks(choice.text)) choice.text.clear();
  if (resume >= 0 && resume < lines.count) choice.resume_line = resume;
  return choice;
}

}  // namespace gui::detail
