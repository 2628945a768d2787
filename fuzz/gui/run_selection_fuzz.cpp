// Any text with a cursor and an optional selection: Run Selection's choice starts with the cursor's line, never
// sends only blanks, and resumes on a line that exists; the indentation after Enter and the dedent of a typed
// bracket read any line without fault.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "editor/detail/CodeText.h"
#include "scripts/detail/ScriptScan.h"

using gui::detail::CodeText;
using gui::detail::TextPosition;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  CodeText text;
  text.SetText(std::string_view(reinterpret_cast<const char*>(data) + 5, size - 5));
  const gui::detail::LineSource lines{.count = text.LineCount(),
                                      .line = [&text](int32_t n) -> std::string_view { return text.Line(n).text; }};
  const TextPosition cursor = text.Clamp({data[0] % (text.LineCount() + 2), data[1]});
  std::optional<std::pair<TextPosition, TextPosition>> selection;
  if (data[2] % 2 == 1) {
    const TextPosition other = text.Clamp({data[3] % (text.LineCount() + 1), data[4]});
    if (other != cursor) selection = std::minmax(cursor, other);
  }
  const auto choice = gui::detail::ChooseRunSelection(
      lines, cursor, selection, [&text](TextPosition from, TextPosition to) { return text.Get(from, to); });
  if (choice.resume_line && (*choice.resume_line < 0 || *choice.resume_line >= text.LineCount())) __builtin_trap();
  if (!choice.text.empty() && choice.text.find_first_not_of(" \t\n") == std::string::npos) __builtin_trap();
  if (!selection && !choice.text.empty() && !choice.text.starts_with(text.Line(cursor.line).text)) __builtin_trap();
  const std::string indent = gui::detail::NewLineIndent(lines, cursor.line);
  if (indent.find_first_not_of(" \t") != std::string::npos) __builtin_trap();
  (void)gui::detail::DedentsTypedBracket(text.Line(cursor.line).text, cursor.column);
  return 0;
}
