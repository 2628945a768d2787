// Reading the record from the preferences file's JSON text and writing it back into that text.
#include "preferences/detail/PreferencesJson.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/units/LengthUnit.h"
#include "preferences/detail/NamedValue.h"

namespace preferences {
namespace {

using detail::FindNamedValue;
using detail::FindValue;
using detail::NamedValue;
using Json = nlohmann::json;

// Turns the preferences file's JSON text into a record and puts one setting of a record back into
// such text. Reading goes through ParsePreferences, which takes each setting on its own, so a bad
// value costs that setting and not the others. Writing goes through MergeIntoObject, which
// replaces the chosen top-level key and leaves the other keys as they were, known or not. Both
// directions share the name tables, so a value written by name is read back as the same value.
constexpr NamedValue<units::LengthUnit> kLengthUnitNames[] = {
    {units::LengthUnit::kInch, "inches"},
    {units::LengthUnit::kFoot, "feet"},
    {units::LengthUnit::kMillimeter, "millimeters"},
    {units::LengthUnit::kCentimeter, "centimeters"},
    {units::LengthUnit::kMeter, "meters"},
    {units::LengthUnit::kYard, "yards"},
};
// These names are stored in users' files: with a changed spelling, a file holding the old one no
// longer matches and the setting reads as absent.
constexpr NamedValue<Backdrop> kBackdropNames[] = {
    {Backdrop::kStudio, "studio"}, {Backdrop::kSky, "sky"}, {Backdrop::kPlain, "plain"}};
constexpr NamedValue<theme::ThemeMode> kThemeNames[] = {
    {theme::ThemeMode::kDark, "dark"}, {theme::ThemeMode::kLight, "light"}, {theme::ThemeMode::kSystem, "system"}};

// The program writes three levels; a file nested far deeper is not one of its preferences files.
constexpr int kMaxDepth = 256;
constexpr uint32_t kDefaultDecimals = 3;
// Exclusive: 0 to 6 are accepted when reading and when writing.
constexpr uint32_t kDecimalsLimit = 7;

// The pointer refers into `object`, so it must not outlive the object or a change to it. A JSON
// null member is still found and returned; the typed readers below turn it away.
const Json* Member(const Json& object, const char* key) {
  const auto member = object.find(key);
  return member == object.end() ? nullptr : &*member;
}

const std::string* StringMember(const Json& object, const char* key) {
  const Json* member = Member(object, key);
  return member && member->is_string() ? &member->get_ref<const std::string&>() : nullptr;
}

// Empty means absent or not a boolean, so the number 1 or the text "true" does not count as true.
std::optional<bool> BoolMember(const Json& object, const char* key) {
  const Json* member = Member(object, key);
  if (!member || !member->is_boolean()) return std::nullopt;
  return member->get<bool>();
}

// Empty covers three cases alike: no such member, a member that is not a string, and a name the
// table lacks.
template <typename Value>
std::optional<Value> NamedMember(const Json& object, const char* key, std::span<const NamedValue<Value>> table) {
  const std::string* name = StringMember(object, key);
  if (!name) return std::nullopt;
  const auto entry = FindNamedValue(table, *name);
  if (!entry) return std::nullopt;
  return entry->value;
}

// Decimals outside the range the formatter supports fall back to the default, whatever their size or sign.
uint32_t ReadDecimals(const Json& object) {
  const Json* member = Member(object, "decimals");
  if (!member || !member->is_number_integer()) return kDefaultDecimals;
  // The parser stores non-negative integers as unsigned and negative ones as signed, so each kind
  // is read in its own 64-bit type. The range test comes before the narrowing: 4294967298 would
  // otherwise become 2. So 6 stays 6, while 7 and -1 both give 3.
  if (member->is_number_unsigned()) {
    const auto decimals = member->get<uint64_t>();
    return decimals < kDecimalsLimit ? static_cast<uint32_t>(decimals) : kDefaultDecimals;
  }
  const auto decimals = member->get<int64_t>();
  return decimals >= 0 && decimals < kDecimalsLimit ? static_cast<uint32_t>(decimals) : kDefaultDecimals;
}

// The length unit is required, and without a known one the whole setting is absent. Decimals and
// suffix have defaults, so {"length": "feet"} reads as feet with 3 decimals and the suffix shown.
std::optional<units::UnitSettings> ReadUnits(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto unit = NamedMember<units::LengthUnit>(value, "length", kLengthUnitNames);
  if (!unit) return std::nullopt;
  return units::UnitSettings{.lengthUnit = static_cast<uint32_t>(*unit),
                             .decimals = ReadDecimals(value),
                             .showSuffix = BoolMember(value, "suffix").value_or(true)};
}

// The digit's value from 0 to 15, or -1 for any other character, which ParseHexColor tests before
// combining digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" with digits in either case.
std::optional<std::array<uint8_t, 3>> ParseHexColor(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::array<uint8_t, 3> color{};
  for (size_t channel = 0; channel < color.size(); ++channel) {
    // Channel 0 takes characters 1 and 2, channel 1 takes 3 and 4, channel 2 takes 5 and 6. For
    // "#1A2b3C" that gives 1*16+10 = 26, then 43 and 60.
    const int high = HexDigit(text[1 + 2 * channel]);
    const int low = HexDigit(text[2 + 2 * channel]);
    if (high < 0 || low < 0) return std::nullopt;
    color[channel] = static_cast<uint8_t>(high * 16 + low);
  }
  return color;
}

// The inverse of ParseHexColor, with upper-case digits: 26, 43, 60 becomes "#1A2B3C".
std::string FormatHexColor(const std::array<uint8_t, 3>& color) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text = "#";
  for (const uint8_t channel : color) {
    text += kDigits[channel >> 4];
    text += kDigits[channel & 0xF];
  }
  return text;
}

// The backdrop is required. A missing or malformed colour keeps the default that Environment
// starts with, and shading other than exactly "pbr" reads as false.
std::optional<Environment> ReadEnvironment(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto backdrop = NamedMember<Backdrop>(value, "backdrop", kBackdropNames);
  if (!backdrop) return std::nullopt;
  Environment environment{.backdrop = *backdrop};
  if (const std::string* color = StringMember(value, "studioColor")) {
    environment.studioColor = ParseHexColor(*color).value_or(environment.studioColor);
  }
  const std::string* shading = StringMember(value, "shading");
  environment.pbr = shading && *shading == "pbr";
  return environment;
}

// Unusable entries are skipped one by one, so a single bad shortcut does not lose the rest. A
// value that is not an object gives an empty map.
std::map<std::string, std::string> ReadShortcuts(const Json& value) {
  std::map<std::string, std::string> shortcuts;
  if (!value.is_object()) return shortcuts;
  for (const auto& [command, shortcut] : value.items()) {
    if (command.empty() || !shortcut.is_string() || shortcut.get_ref<const std::string&>().empty()) continue;
    shortcuts.emplace(command, shortcut.get<std::string>());
  }
  return shortcuts;
}

// Empty when the unit has no name in the table or the decimals are out of range; Replace then
// leaves the key out of the file. The template argument is spelled out because an array does not
// deduce a span parameter.
std::optional<Json> UnitsJson(const units::UnitSettings& settings) {
  const auto unit = FindValue<units::LengthUnit>(kLengthUnitNames, units::LengthUnit{settings.lengthUnit});
  if (!unit || settings.decimals >= kDecimalsLimit) return std::nullopt;
  return Json{{"length", unit->name}, {"decimals", settings.decimals}, {"suffix", settings.showSuffix}};
}

std::optional<Json> EnvironmentJson(const Environment& environment) {
  const auto backdrop = FindValue<Backdrop>(kBackdropNames, environment.backdrop);
  if (!backdrop) return std::nullopt;
  Json object{{"backdrop", backdrop->name}, {"studioColor", FormatHexColor(environment.studioColor)}};
  // Written only when set, since ReadEnvironment takes a missing "shading" as false.
  if (environment.pbr) object["shading"] = "pbr";
  return object;
}

std::optional<Json> ThemeJson(theme::ThemeMode mode) {
  const auto entry = FindValue<theme::ThemeMode>(kThemeNames, mode);
  if (!entry) return std::nullopt;
  return Json(entry->name);
}

// Removes `key` and writes it again when the record holds a value the file can name.
void Replace(Json& object, const char* key, const std::optional<Json>& value) {
  object.erase(key);
  if (value) object[key] = *value;
}

// A setting the file holds as the JSON value of its own type.
constexpr auto kAsJson = [](const auto& value) { return Json(value); };

}  // namespace

namespace detail {

std::optional<Json> ParseObject(std::string_view text) {
  bool too_deep = false;
  // Once the nesting passes the limit nothing more is kept, so a hostile file is never built in full.
  const Json::parser_callback_t limit_depth = [&too_deep](int depth, Json::parse_event_t, Json&) {
    // The flag stays set once raised, because the parse result alone would not tell ParseObject
    // that parts were left out.
    too_deep = too_deep || depth > kMaxDepth;
    return !too_deep;
  };
  Json parsed = Json::parse(text.begin(), text.end(), limit_depth, /*allow_exceptions=*/false);
  // With exceptions off, text that does not parse yields a discarded value, which is not an object
  // and so ends here too.
  if (too_deep || !parsed.is_object()) return std::nullopt;
  return parsed;
}

std::string MergeIntoObject(const UserPreferences& record, Setting setting, Json object) {
  // One setting is written per call, so values in `record` that are out of date for other settings
  // do not overwrite what the file holds.
  switch (setting) {
    case Setting::kNewModelUnits:
      Replace(object, "newModelUnits", record.newModelUnits.and_then(UnitsJson));
      break;
    case Setting::kEnvironment:
      Replace(object, "environment", record.environment.and_then(EnvironmentJson));
      break;
    case Setting::kFeedbackEmail:
      Replace(object, "feedbackEmail", record.feedbackEmail.transform(kAsJson));
      break;
    case Setting::kShortcuts:
      // Shortcuts are a plain map, not an optional, so emptiness plays the part of "no value" and
      // removes the key.
      Replace(object, "shortcuts", record.shortcuts.empty() ? std::nullopt : std::optional(kAsJson(record.shortcuts)));
      break;
    case Setting::kRecoveryFiles:
      Replace(object, "recoveryFiles", record.recoveryFiles.transform(kAsJson));
      break;
    case Setting::kTheme:
      Replace(object, "theme", record.theme.and_then(ThemeJson));
      break;
    case Setting::kShowWelcome:
      Replace(object, "showWelcome", record.showWelcome.transform(kAsJson));
      break;
  }
  // Texts the user typed may hold bytes that are not UTF-8; they are written as U+FFFD rather than failing the save.
  return object.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace detail

// Text without a usable top-level object gives a default record rather than an error.
UserPreferences ParsePreferences(std::string_view text) {
  const std::optional<Json> object = detail::ParseObject(text);
  if (!object) return {};
  UserPreferences record;
  if (const Json* units = Member(*object, "newModelUnits")) record.newModelUnits = ReadUnits(*units);
  if (const Json* environment = Member(*object, "environment")) record.environment = ReadEnvironment(*environment);
  if (const std::string* email = StringMember(*object, "feedbackEmail")) record.feedbackEmail = *email;
  if (const Json* shortcuts = Member(*object, "shortcuts")) record.shortcuts = ReadShortcuts(*shortcuts);
  record.recoveryFiles = BoolMember(*object, "recoveryFiles");
  record.theme = NamedMember<theme::ThemeMode>(*object, "theme", kThemeNames);
  record.showWelcome = BoolMember(*object, "showWelcome");
  return record;
}

// Text that is not an object is replaced by a fresh one here, whereas SavePreference refuses to
// overwrite such a file.
std::string MergePreference(const UserPreferences& record, Setting setting, std::string_view current_text) {
  return detail::MergeIntoObject(record, setting, detail::ParseObject(current_text).value_or(Json::object()));
}

}  // namespace preferences
