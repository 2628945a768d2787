// The plugin's settings: one JSON object per plugin, saved whole after every change.
#include <nlohmann/json.hpp>
#include <string>

#include "host/natives/PluginNatives.h"
#include "plugins/extensions/PluginSettings.h"
#include "scripting/ScriptException.h"

namespace plugins::detail {

using scripting::Call;
using scripting::ScriptException;
using scripting::Value;

// Returns the setting as JSON text, so a stored string comes back with its quotes. A missing key
// gives null, while a stored JSON null gives the text "null"; the caller can tell them apart.
Value GetSetting(Call& call) {
  NativeContext& context = ContextOf(call, "read settings");
  const std::string key = call.GetString(0);
  const std::optional<extensions::PluginSettings>& settings = context.record->settings;
  if (!settings || !settings->values.is_object()) return call.MakeNull();
  const auto found = settings->values.find(key);
  if (found == settings->values.end()) return call.MakeNull();
  // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
  // throw.
  return call.MakeString(found->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Argument 1 is the new value as JSON text; an empty text removes the key.
Value SetSetting(Call& call) {
  NativeContext& context = ContextOf(call, "change settings");
  const std::string key = call.GetString(0);
  const std::string text = call.GetString(1);
  std::optional<extensions::PluginSettings>& settings = context.record->settings;
  // All changes are made to a copy, so a value that doesn't parse, is too large or can't be saved
  // leaves the settings in use as they were.
  extensions::PluginSettings copy = settings ? *settings : extensions::PluginSettings{};
  if (text.empty()) {
    copy.values.erase(key);
  } else {
    // With exceptions turned off, text that doesn't parse yields a discarded value, which the next
    // line turns into a script error.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) throw ScriptException(ScriptException::kTypeError, "Settings must be JSON values");
    copy.values[key] = std::move(value);
  }
  // The limit applies to the whole object after the change, not to the new value alone.
  const std::string compact = copy.values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (compact.size() > extensions::kMaxPluginSettingsBytes) {
    throw ScriptException(
        ScriptException::kRangeError,
        "A plugin's settings can't exceed " + std::to_string(extensions::kMaxPluginSettingsBytes) + " bytes of JSON");
  }
  // Saved first and taken over in memory afterwards, so GetSetting doesn't show a change that
  // failed to reach the disk.
  if (auto saved = extensions::SavePluginSettings(copy); !saved) {
    throw ScriptException(ScriptException::kError, saved.error());
  }
  settings = std::move(copy);
  return {};
}

}  // namespace plugins::detail
