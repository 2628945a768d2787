// Keys re-read through the keyboard layout.
#include "app/LayoutKey.h"

#include <string_view>

namespace app {

namespace {

// Converts a key and the character its layout prints into one shortcut key code: letters become
// capitals, plus shares the equals key, and 0 means no match.
constexpr uint32_t kEqualKey = '=';
constexpr std::string_view kPunctuationKeys = "',-./;[\\]`";

bool IsLetterKey(uint32_t key) {
  return key >= 'A' && key <= 'Z';
}

}  // namespace

uint32_t MapLayoutKey(uint32_t key, uint32_t character) {
  if (character == 0) return key;
  if (character >= 'A' && character <= 'Z') character += 'a' - 'A';
  if (character >= 'a' && character <= 'z') return character - ('a' - 'A');
  if (character < 128 && kPunctuationKeys.find(static_cast<char>(character)) != std::string_view::npos) {
    return character;
  }
  if (character == '+' || character == '=') return kEqualKey;
  if (character <= 127) return 0;
  // On a Russian layout the A key prints U+0444 and stays 'A'; a punctuation key printing such a
  // letter gives 0.
  return IsLetterKey(key) ? key : 0;
}

}  // namespace app
