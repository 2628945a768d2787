// Shortcut texts as the preferences file carries them ("Ctrl+Shift+K"): a chord read back names a key and formats to
// a text that reads back to the same chord.
#include <cstdint>
#include <optional>
#include <string_view>

#include "application/commands/ShortcutText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<application::KeyChord> chord = application::ParseKeyChord(text);
  if (!chord) return 0;
  if (application::InputKeyName(chord->key).empty()) __builtin_trap();
  if (application::ParseKeyChord(application::FormatKeyChord(*chord)) != chord) __builtin_trap();
  return 0;
}
