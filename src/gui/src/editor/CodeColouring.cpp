// Colouring JavaScript one line at a time, carrying the lexical state from line to line.
#include "editor/detail/CodeColouring.h"

#include <algorithm>
#include <array>

namespace gui::detail {
namespace {

// Colours a line of script by giving one colour to each byte, in a single left-to-right scan.
// ColourLine first finishes a block comment or template literal left open by the line before, then
// picks a token kind from the next one or two bytes and lets NumberEnd or QuotedEnd find where a
// number or string stops. The only state between lines is the LexCarry passed in and returned, so
// lines must be coloured in order, and a changed result means the following line needs colouring
// again.
constexpr std::array<std::string_view, 41> kKeywords{
    "async",     "await",  "break",  "case",   "catch",      "class",   "const", "continue", "debugger",
    "default",   "delete", "do",     "else",   "export",     "extends", "false", "finally",  "for",
    "function",  "if",     "import", "in",     "instanceof", "let",     "new",   "null",     "of",
    "return",    "static", "super",  "switch", "this",       "throw",   "true",  "try",      "typeof",
    "undefined", "var",    "void",   "while",  "yield"};
constexpr std::array<std::string_view, 15> kKnownIdentifiers{
    "quarvel", "console", "Math",   "JSON",  "Array",     "Object",     "Map",           "Set",
    "Promise", "Number",  "String", "Error", "TypeError", "RangeError", "ReferenceError"};
constexpr std::string_view kPunctuation = "!%&()*+,-./:;<=>?[]^{|}~";

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool IsHexDigit(unsigned char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Letters beyond ASCII are taken as letters: names may be written in any script.
bool StartsIdentifier(unsigned char c) {
  // Every byte of a multi-byte UTF-8 character is 0x80 or above, so such a character stays whole
  // inside one word. The parameter must be unsigned for this comparison to hold.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
bool ContinuesIdentifier(unsigned char c) {
  return StartsIdentifier(c) || IsDigit(c);
}

// The end of the number that starts at `at`: C integers in any base, decimals with exponents and C suffixes.
size_t NumberEnd(std::string_view line, size_t at) {
  // Reads past the end give 0, which matches no digit, letter or sign, so the lookahead below
  // needs no bounds checks.
  const auto c = [&](size_t n) { return n < line.size() ? static_cast<unsigned char>(line[n]) : 0; };
  size_t n = at;
  // The prefix counts only with a hex digit after it: "0x1F" is one number, while in "0xg" just
  // the "0" is, and "xg" becomes a word.
  if (c(n) == '0' && (c(n + 1) == 'x' || c(n + 1) == 'X') && IsHexDigit(c(n + 2))) {
    n += 2;
    while (IsHexDigit(c(n))) ++n;
  } else if (c(n) == '0' && (c(n + 1) == 'b' || c(n + 1) == 'B') && (c(n + 2) == '0' || c(n + 2) == '1')) {
    n += 2;
    while (c(n) == '0' || c(n) == '1') ++n;
  } else {
    while (IsDigit(c(n))) ++n;
    if (c(n) == '.') {
      ++n;
      while (IsDigit(c(n))) ++n;
    }
    // An exponent needs a digit, directly or after a sign; otherwise the "e" starts a word, as in
    // "2em".
    if ((c(n) == 'e' || c(n) == 'E') &&
        (IsDigit(c(n + 1)) || ((c(n + 1) == '+' || c(n + 1) == '-') && IsDigit(c(n + 2))))) {
      // Passes the "e" and the byte after it, a sign or the first digit: both "1e5" and "1e+5" are
      // then finished by the digit loop.
      n += 2;
      while (IsDigit(c(n))) ++n;
    }
  }
  while (std::string_view("uUlLfF").find(static_cast<char>(c(n))) != std::string_view::npos && c(n) != 0) ++n;
  return n;
}

// The end of a quoted run from `at` (just past its opening quote): past the closing quote, or the line's end.
size_t QuotedEnd(std::string_view line, size_t at, char quote, bool& closed) {
  for (size_t n = at; n < line.size(); ++n) {
    if (line[n] == '\\') {
      // Skips the escaped character, so \" does not close the string. A backslash ending the line
      // steps past the end and leaves the run unclosed.
      ++n;
    } else if (line[n] == quote) {
      closed = true;
      return n + 1;
    }
  }
  closed = false;
  return line.size();
}

}  // namespace

bool IsKeyword(std::string_view word) {
  return std::ranges::find(kKeywords, word) != kKeywords.end();
}

bool IsKnownIdentifier(std::string_view word) {
  return std::ranges::find(kKnownIdentifiers, word) != kKnownIdentifiers.end();
}

LexCarry ColourLine(std::string_view line, LexCarry carry, std::vector<CodeColour>& colours) {
  // Bytes that no branch paints, such as spaces, keep this default.
  colours.assign(line.size(), CodeColour::kDefault);
  const auto paint = [&](size_t from, size_t to, CodeColour colour) {
    std::fill(colours.begin() + static_cast<ptrdiff_t>(from),
              colours.begin() + static_cast<ptrdiff_t>(std::min(to, line.size())), colour);
  };
  size_t at = 0;
  if (carry.block_comment) {
    const size_t close = line.find("*/");
    const size_t end = close == std::string_view::npos ? line.size() : close + 2;
    paint(0, end, CodeColour::kComment);
    // The whole line lies inside the comment, so the carry passes on unchanged.
    if (close == std::string_view::npos) return carry;
    carry.block_comment = false;
    at = end;
  } else if (carry.template_literal) {
    bool closed = false;
    const size_t end = QuotedEnd(line, 0, '`', closed);
    paint(0, end, CodeColour::kString);
    if (!closed) return carry;
    carry.template_literal = false;
    at = end;
  }
  while (at < line.size()) {
    const auto c = static_cast<unsigned char>(line[at]);
    const auto next = at + 1 < line.size() ? line[at + 1] : '\0';
    if (c == '/' && next == '/') {
      paint(at, line.size(), CodeColour::kComment);
      break;
    }
    if (c == '/' && next == '*') {
      const size_t close = line.find("*/", at + 2);
      const size_t end = close == std::string_view::npos ? line.size() : close + 2;
      paint(at, end, CodeColour::kComment);
      if (close == std::string_view::npos) carry.block_comment = true;
      at = end;
    } else if (c == '"' || c == '\'' || c == '`') {
      bool closed = false;
      const size_t end = QuotedEnd(line, at + 1, static_cast<char>(c), closed);
      paint(at, end, CodeColour::kString);
      // Only a backtick string runs on to the next line; an unclosed single or double quote ends
      // with its line.
      if (!closed && c == '`') carry.template_literal = true;
      at = end;
    } else if (IsDigit(c) || (c == '.' && IsDigit(static_cast<unsigned char>(next)))) {
      const size_t end = NumberEnd(line, at);
      paint(at, end, CodeColour::kNumber);
      at = end;
    } else if (StartsIdentifier(c)) {
      size_t end = at + 1;
      while (end < line.size() && ContinuesIdentifier(static_cast<unsigned char>(line[end]))) ++end;
      const std::string_view word = line.substr(at, end - at);
      paint(at, end,
            IsKeyword(word)           ? CodeColour::kKeyword
            : IsKnownIdentifier(word) ? CodeColour::kKnownIdentifier
                                      : CodeColour::kIdentifier);
      at = end;
    } else {
      if (kPunctuation.find(static_cast<char>(c)) != std::string_view::npos) colours[at] = CodeColour::kPunctuation;
      ++at;
    }
  }
  return carry;
}

}  // namespace gui::detail
