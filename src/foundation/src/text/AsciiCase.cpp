// Lowering the ASCII letters of a text, leaving every other byte as it is.
#include "foundation/text/AsciiCase.h"

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}
