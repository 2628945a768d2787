// The colouring of JavaScript one line at a time: each line starts in the state the previous one left (inside a
// block comment or a template literal), so an edit re-colours only until that state matches again.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace gui::detail {

enum class CodeColour : uint8_t {
  kDefault = 0,
  kKeyword,
  kNumber,
  kString,
  kPunctuation,
  kIdentifier,
  kKnownIdentifier,
  kComment,
};
inline constexpr int32_t kCodeColourCount = static_cast<int32_t>(CodeColour::kComment) + 1;

struct LexCarry {
  bool block_comment = false;
  bool template_literal = false;
  friend bool operator==(const LexCarry&, const LexCarry&) = default;
};

// Fills `colours` with one colour per byte of `line` and returns the state the next line starts in.
LexCarry ColourLine(std::string_view line, LexCarry carry, std::vector<CodeColour>& colours);

// Whether the word is one of the language's keywords or its well-known names (letter case counts).
bool IsKeyword(std::string_view word);
bool IsKnownIdentifier(std::string_view word);

}  // namespace gui::detail
