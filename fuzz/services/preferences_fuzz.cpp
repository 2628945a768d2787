// The preferences file is plain text that users edit by hand and other versions of the program write.
#include <cstdint>
#include <string>
#include <string_view>

#include "services/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const preferences::UserPreferences record = preferences::ParsePreferences(text);

  // What a save writes reads back as the record saved, and saving it again changes nothing.
  const std::string merged = preferences::MergePreferences(record, text);
  if (preferences::ParsePreferences(merged) != record) __builtin_trap();
  if (preferences::MergePreferences(record, merged) != merged) __builtin_trap();

  // Typed text need not be UTF-8; the save still writes an object that holds the setting.
  preferences::UserPreferences typed = record;
  typed.feedbackEmail = std::string(text.substr(0, 16));
  typed.shortcuts[std::string(text.substr(0, 4))] = "K";
  const preferences::UserPreferences reread = preferences::ParsePreferences(preferences::MergePreferences(typed, text));
  if (!reread.feedbackEmail) __builtin_trap();
  return 0;
}
