// The code editor's text: UTF-8 lines addressed in code points, with each line's colouring.
#include "editor/detail/CodeText.h"

#include <algorithm>

#include "foundation/text/Utf8.h"

namespace gui::detail {
namespace {

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

size_t ByteOfColumn(std::string_view line, int32_t column) {
  size_t byte = 0;
  for (int32_t n = 0; n < column && byte < line.size(); ++n) {
    ++byte;
    while (byte < line.size() && IsContinuation(line[byte])) ++byte;
  }
  return byte;
}

int32_t ColumnOfByte(std::string_view line, size_t byte) {
  byte = std::min(byte, line.size());
  while (byte > 0 && byte < line.size() && IsContinuation(line[byte])) --byte;
  return static_cast<int32_t>(CountUtf8CodePoints(line.substr(0, byte)));
}

TextPosition PositionAfter(TextPosition at, std::string_view text) {
  const size_t last_break = text.rfind('\n');
  if (last_break == std::string_view::npos) {
    return {at.line, at.column + static_cast<int32_t>(CountUtf8CodePoints(text))};
  }
  return {at.line + static_cast<int32_t>(std::ranges::count(text, '\n')),
          static_cast<int32_t>(CountUtf8CodePoints(text.substr(last_break + 1)))};
}

CodeText::CodeText() : lines_(1) {}

void CodeText::Measure(CodeLine& line) {
  const int32_t before = line.columns;
  line.columns = static_cast<int32_t>(CountUtf8CodePoints(line.text));
  if (line.columns >= widest_) {
    widest_ = line.columns;
  } else if (before == widest_) {
    // The widest line may have been this one.
    widest_known_ = false;
  }
}

void CodeText::SetText(std::string_view text) {
  lines_.clear();
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    lines_.push_back(CodeLine{.text = std::string(text.substr(start, end - start))});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  widest_ = 0;
  widest_known_ = true;
  for (CodeLine& line : lines_) Measure(line);
  RecolourAll();
}

std::string CodeText::GetText() const {
  size_t size = lines_.size();
  for (const CodeLine& line : lines_) size += line.text.size();
  std::string text;
  text.reserve(size);
  for (size_t n = 0; n < lines_.size(); ++n) {
    if (n > 0) text += '\n';
    text += lines_[n].text;
  }
  return text;
}

TextPosition CodeText::End() const {
  return {LineCount() - 1, lines_.back().columns};
}

TextPosition CodeText::Clamp(TextPosition at) const {
  if (at.line < 0) return {0, 0};
  if (at.line >= LineCount()) return End();
  return {at.line, std::clamp(at.column, 0, Line(at.line).columns)};
}

std::string CodeText::Get(TextPosition from, TextPosition to) const {
  from = Clamp(from);
  to = Clamp(to);
  if (to < from) std::swap(from, to);
  const std::string& first = Line(from.line).text;
  const size_t first_byte = ByteOfColumn(first, from.column);
  if (from.line == to.line) return first.substr(first_byte, ByteOfColumn(first, to.column) - first_byte);
  std::string text = first.substr(first_byte);
  for (int32_t n = from.line + 1; n < to.line; ++n) {
    text += '\n';
    text += Line(n).text;
  }
  const std::string& last = Line(to.line).text;
  text += '\n';
  text.append(last, 0, ByteOfColumn(last, to.column));
  return text;
}

TextPosition CodeText::Insert(TextPosition at, std::string_view text) {
  at = Clamp(at);
  CodeLine& line = lines_[static_cast<size_t>(at.line)];
  const size_t byte = ByteOfColumn(line.text, at.column);
  const size_t first_break = text.find('\n');
  if (first_break == std::string_view::npos) {
    line.text.insert(byte, text);
    Measure(line);
    Recolour(at.line, at.line);
    return PositionAfter(at, text);
  }
  std::string tail = line.text.substr(byte);
  line.text.resize(byte);
  line.text.append(text.substr(0, first_break));
  Measure(line);
  std::vector<CodeLine> added;
  size_t start = first_break + 1;
  while (true) {
    const size_t end = text.find('\n', start);
    added.push_back(CodeLine{.text = std::string(text.substr(start, end - start))});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  added.back().text += tail;
  for (CodeLine& made : added) Measure(made);
  const auto count = static_cast<int32_t>(added.size());
  lines_.insert(lines_.begin() + at.line + 1, std::make_move_iterator(added.begin()),
                std::make_move_iterator(added.end()));
  Recolour(at.line, at.line + count);
  return PositionAfter(at, text);
}

void CodeText::Erase(TextPosition from, TextPosition to) {
  from = Clamp(from);
  to = Clamp(to);
  if (to < from) std::swap(from, to);
  if (from == to) return;
  CodeLine& first = lines_[static_cast<size_t>(from.line)];
  const CodeLine& last = lines_[static_cast<size_t>(to.line)];
  const size_t from_byte = ByteOfColumn(first.text, from.column);
  const size_t to_byte = ByteOfColumn(last.text, to.column);
  if (from.line == to.line) {
    first.text.erase(from_byte, to_byte - from_byte);
  } else {
    const std::string tail = last.text.substr(to_byte);
    for (int32_t n = from.line + 1; n <= to.line; ++n) {
      if (Line(n).columns == widest_) widest_known_ = false;
    }
    first.text.resize(from_byte);
    first.text += tail;
    lines_.erase(lines_.begin() + from.line + 1, lines_.begin() + to.line + 1);
  }
  Measure(lines_[static_cast<size_t>(from.line)]);
  Recolour(from.line, from.line);
}

void CodeText::RecolourAll() {
  LexCarry carry;
  for (CodeLine& line : lines_) {
    line.carry_in = carry;
    carry = line.carry_out = ColourLine(line.text, carry, line.colours);
  }
}

void CodeText::Recolour(int32_t first, int32_t last_changed) {
  LexCarry carry = first > 0 ? Line(first - 1).carry_out : LexCarry{};
  for (int32_t n = first; n < LineCount(); ++n) {
    CodeLine& line = lines_[static_cast<size_t>(n)];
    if (n > last_changed && line.carry_in == carry) return;
    line.carry_in = carry;
    carry = line.carry_out = ColourLine(line.text, carry, line.colours);
  }
}

int32_t CodeText::WidestLine() const {
  if (!widest_known_) {
    widest_ = 0;
    for (const CodeLine& line : lines_) widest_ = std::max(widest_, line.columns);
    widest_known_ = true;
  }
  return widest_;
}

}  // namespace gui::detail
