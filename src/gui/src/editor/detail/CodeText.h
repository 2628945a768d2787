// The code editor's text: UTF-8 lines with positions counted in code points, and the colouring each line keeps
// with the lexical state it starts and ends in.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/detail/CodeColouring.h"

namespace gui::detail {

// A place between two code points: a line counted from 0 and a column in code points counted from 0.
struct TextPosition {
  int32_t line = 0;
  int32_t column = 0;
  friend auto operator<=>(const TextPosition&, const TextPosition&) = default;
};

// The byte offset at which the code point `column` starts; the line's size past its end.
size_t ByteOfColumn(std::string_view line, int32_t column);
// The column of the code point that starts at or contains `byte`.
int32_t ColumnOfByte(std::string_view line, size_t byte);
// Where a cursor at `at` ends up after `text` (lines split at line feeds) was inserted there.
TextPosition PositionAfter(TextPosition at, std::string_view text);

struct CodeLine {
  std::string text;
  int32_t columns = 0;
  // One colour per byte, and the lexical state the line was coloured from and leaves to the next.
  std::vector<CodeColour> colours;
  LexCarry carry_in;
  LexCarry carry_out;
};

class CodeText {
 public:
  CodeText();

  // Lines split at line feeds; the text is taken as it is (valid UTF-8, no tabs or carriage returns expected).
  void SetText(std::string_view text);
  // The lines joined by line feeds.
  [[nodiscard]] std::string GetText() const;
  [[nodiscard]] int32_t LineCount() const { return static_cast<int32_t>(lines_.size()); }
  [[nodiscard]] const CodeLine& Line(int32_t line) const { return lines_[static_cast<size_t>(line)]; }
  [[nodiscard]] TextPosition End() const;
  // The nearest position that exists.
  [[nodiscard]] TextPosition Clamp(TextPosition at) const;
  [[nodiscard]] std::string Get(TextPosition from, TextPosition to) const;

  // Both return where the text after the change starts and re-colour from the first changed line.
  TextPosition Insert(TextPosition at, std::string_view text);
  void Erase(TextPosition from, TextPosition to);

  // Colours every line again from the start, as a file just read needs.
  void RecolourAll();
  // The widest line's columns.
  [[nodiscard]] int32_t WidestLine() const;

 private:
  // Re-colours from `first` until a line after `last_changed` starts from the state it was coloured with.
  void Recolour(int32_t first, int32_t last_changed);
  void Measure(CodeLine& line);

  std::vector<CodeLine> lines_;
  mutable int32_t widest_ = 0;
  mutable bool widest_known_ = true;
};

}  // namespace gui::detail
