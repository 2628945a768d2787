// The preferences file is plain text that users edit by hand and other versions of the program write.
#include <cstdint>
#include <string>
#include <string_view>

#include "services/preferences/Preferences.h"

namespace {

constexpr preferences::Setting kEverySetting[] = {
    preferences::Setting::kNewModelUnits, preferences::Setting::kEnvironment,   preferences::Setting::kFeedbackEmail,
    preferences::Setting::kShortcuts,     preferences::Setting::kRecoveryFiles, preferences::Setting::kTheme,
    preferences::Setting::kShowWelcome,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const preferences::UserPreferences record = preferences::ParsePreferences(text);

  // What a save of any one setting writes reads back as the record saved, and saving it again changes nothing.
  for (const preferences::Setting setting : kEverySetting) {
    const std::string merged = preferences::MergePreference(record, setting, text);
    if (preferences::ParsePreferences(merged) != record) __builtin_trap();
    if (preferences::MergePreference(record, setting, merged) != merged) __builtin_trap();
  }

  // Typed text need not be UTF-8; the save still writes an object that holds the setting.
  preferences::UserPreferences typed = record;
  typed.feedbackEmail = std::string(text.substr(0, 16));
  typed.shortcuts[std::string(text.substr(0, 4))] = "K";
  const std::string with_shortcuts = preferences::MergePreference(typed, preferences::Setting::kShortcuts, text);
  const std::string with_both =
      preferences::MergePreference(typed, preferences::Setting::kFeedbackEmail, with_shortcuts);
  if (!preferences::ParsePreferences(with_both).feedbackEmail) __builtin_trap();
  return 0;
}
