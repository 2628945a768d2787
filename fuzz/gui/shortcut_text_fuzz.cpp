// Shortcut texts as the preferences file carries them ("Ctrl+Shift+K"): a chord read back formats to a text that
// reads back to the same chord.
#include <cstdint>
#include <string_view>

#include "gui/ShortcutChord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<gui::Chord> chord = gui::ParseShortcut(text);
  if (!chord) return 0;
  if ((*chord & gui::kChordKeyMask) == 0) __builtin_trap();
  if (gui::ParseShortcut(gui::FormatShortcut(*chord)) != chord) __builtin_trap();
  (void)gui::HasCommandModifier(*chord);
  return 0;
}
