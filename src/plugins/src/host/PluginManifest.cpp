// Reading plugin.json and checking that this program can run the plugin.
#include "plugins/host/PluginManifest.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "detail/PermissionsJson.h"
#include "detail/ReservedNames.h"
#include "detail/StrictJson.h"

namespace plugins {
namespace {

using nlohmann::json;

// Lower-case letters, digits, ".", "-" and "_", beginning and ending with a letter or digit.
bool IsPluginId(std::string_view id) {
  // Written out by range because the library's character tests depend on the locale and accept
  // upper case.
  const auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  // The empty check must come first, since front() and back() need a character. "a.b-1" passes;
  // ".a", "a-" and "A" don't.
  return !id.empty() && alnum(id.front()) && alnum(id.back()) &&
         std::ranges::all_of(id, [&](char c) { return alnum(c) || c == '.' || c == '-' || c == '_'; });
}

bool TextHoldsNul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

// Any string below `value`, member names included.
bool JsonHoldsNul(const json& value) {
  // Recurses through arrays and objects. Numbers, booleans and null hold no text and end the
  // search.
  if (value.is_string()) return TextHoldsNul(value.get_ref<const std::string&>());
  if (value.is_array()) return std::ranges::any_of(value, [](const json& item) { return JsonHoldsNul(item); });
  if (!value.is_object()) return false;
  for (const auto& item : value.items()) {
    if (TextHoldsNul(item.key()) || JsonHoldsNul(item.value())) return true;
  }
  return false;
}

// A NUL cuts the text where the system reads it, so "index.js\u0000../x.js" would name another file than the one
// checked.
std::optional<std::string> NulFieldMessage(const json& object) {
  // Only top-level names are quoted in the message. A NUL deeper down is reported under the
  // top-level field that contains it, and a name with a NUL is not repeated at all.
  for (const auto& item : object.items()) {
    if (TextHoldsNul(item.key())) return "plugin.json must not hold a NUL character in a field name";
    if (JsonHoldsNul(item.value())) {
      return fmt::format("\"{}\" in plugin.json must not hold a NUL character", item.key());
    }
  }
  return std::nullopt;
}

constexpr std::string_view kUpdateHint =
    "This plugin needs a newer Quarvel. Update from Help > Check for Updates or quarvel.example/download, then "
    "try again.";

}  // namespace

// Stops at the first fault and returns its message, so a returned manifest has passed every check
// here. Fields it doesn't know are ignored, apart from the NUL check. Whether this program can run
// the plugin is decided separately by CheckPluginCompatibility.
std::expected<PluginManifest, std::string> ParsePluginManifest(std::string_view text) {
  const std::optional<json> parsed = detail::ParseStrictJson(text);
  if (!parsed || !parsed->is_object()) return std::unexpected("plugin.json is not a JSON object");
  const json& object = *parsed;
  // Runs before any field is read, so the checks below, such as the one on the entry path, see the
  // whole text that is used later.
  if (std::optional<std::string> nul = NulFieldMessage(object)) return std::unexpected(std::move(*nul));
  PluginManifest manifest;
  // Pairs a JSON name with the member it fills, so one loop handles all the plain text fields. A
  // new one needs only a line in the table.
  struct StringField {
    std::string_view key;
    std::string PluginManifest::*field;
    bool required;
  };
  constexpr StringField kStrings[] = {
      {"id", &PluginManifest::id, true},           {"name", &PluginManifest::name, true},
      {"version", &PluginManifest::version, true}, {"description", &PluginManifest::description, false},
      {"author", &PluginManifest::author, false},  {"license", &PluginManifest::license, false}};
  for (const StringField& string : kStrings) {
    const auto value = object.find(string.key);
    // A missing optional field keeps the default of PluginManifest.
    if (value == object.end()) {
      if (string.required) return std::unexpected(fmt::format("plugin.json needs a \"{}\"", string.key));
      continue;
    }
    if (!value->is_string()) return std::unexpected(fmt::format("\"{}\" in plugin.json must be a string", string.key));
    manifest.*string.field = value->get<std::string>();
  }
  if (!IsPluginId(manifest.id)) {
    return std::unexpected(
        "\"id\" in plugin.json must be lowercase letters, digits, dots, dashes or underscores, starting and ending "
        "with a letter or digit");
  }
  // The id also serves as a file and folder name, for settings and plugin data, and Windows
  // doesn't allow names such as "con" there.
  if (detail::IsReservedDeviceName(manifest.id)) {
    return std::unexpected(fmt::format("\"id\" in plugin.json can't be \"{}\", which Windows reserves", manifest.id));
  }
  if (manifest.name.empty()) return std::unexpected("\"name\" in plugin.json must not be empty");
  // A value such as 1.0 is stored as a floating-point number and refused. As an example of the
  // clamping below, 4294967297 becomes 2147483647; a bare cast to 32 bits would turn it into 1.
  const auto api = object.find("apiVersion");
  if (api == object.end() || !api->is_number_integer()) {
    return std::unexpected("plugin.json needs an integer \"apiVersion\"");
  }
  // Beyond 32 bits a version is clamped: it stays newer or older than any this program runs.
  manifest.api_version = api->is_number_unsigned()
                             ? static_cast<int32_t>(std::min<uint64_t>(api->get<uint64_t>(), INT32_MAX))
                             : static_cast<int32_t>(std::clamp<int64_t>(api->get<int64_t>(), INT32_MIN, INT32_MAX));
  // Optional: without it the default entry of PluginManifest stays.
  if (const auto entry = object.find("entry"); entry != object.end()) {
    if (!entry->is_string()) return std::unexpected("\"entry\" in plugin.json must be a string");
    if (!IsPluginEntryPath(entry->get_ref<const std::string&>())) {
      return std::unexpected("\"entry\" in plugin.json must be a .js or .mjs file inside the plugin folder");
    }
    manifest.entry = entry->get<std::string>();
  }
  std::expected<PluginPermissions, std::string> permissions = ParsePluginPermissions(object);
  if (!permissions) return std::unexpected(std::move(permissions.error()));
  manifest.permissions = std::move(*permissions);
  if (const auto requires_list = object.find("requires"); requires_list != object.end()) {
    // The type of every item is checked first, because get<std::string>() throws on anything that
    // isn't a string.
    if (!requires_list->is_array() ||
        !std::ranges::all_of(*requires_list, [](const json& name) { return name.is_string(); })) {
      return std::unexpected("\"requires\" in plugin.json must be a list of feature names");
    }
    for (const json& name : *requires_list) manifest.requires_features.push_back(name.get<std::string>());
  }
  return manifest;
}

// Judges the text only; whether the file exists is found out when it is read. The extension is
// compared exactly, so "main.JS" is refused, and so is ".js", which counts as a name without an
// extension.
bool IsPluginEntryPath(std::string_view entry) {
  if (entry.empty() || TextHoldsNul(entry)) return false;
  std::string generic(entry);
  // Makes the answer the same on every system: elsewhere than on Windows a backslash is an
  // ordinary character, and "..\x.js" would pass as one odd file name.
  std::ranges::replace(generic, '\\', '/');
  // A drive such as "C:" counts as a root on every system.
  if (generic.size() >= 2 && generic[1] == ':') return false;
  // After normalizing, any ".." that leaves the folder stands at the front. "lib/../main.js"
  // becomes "main.js" and passes, while "lib/../../x.js" becomes "../x.js" and fails the test
  // below.
  const std::filesystem::path normal = std::filesystem::path(generic).lexically_normal();
  if (normal.empty() || normal.has_root_name() || normal.has_root_directory()) return false;
  if (*normal.begin() == "..") return false;
  const std::filesystem::path extension = normal.extension();
  return extension == ".js" || extension == ".mjs";
}

bool IsKnownPluginFeature(std::string_view name) {
  return std::ranges::find(kPluginFeatures, name) != kPluginFeatures.end();
}

// Returns the message to show, or nothing when the plugin can run. The version is compared first,
// so features are looked at only when it matches exactly.
std::optional<std::string> CheckPluginCompatibility(const PluginManifest& manifest,
                                                    std::span<const std::string_view> offered) {
  if (manifest.api_version > kPluginApiVersion) {
    return fmt::format("{} (It uses plugin API version {}; this Quarvel has {}.)", kUpdateHint, manifest.api_version,
                       kPluginApiVersion);
  }
  if (manifest.api_version < kPluginApiVersion) {
    return fmt::format(
        "This plugin was made for plugin API version {}, which this Quarvel no longer runs. Ask its author for an "
        "update.",
        manifest.api_version);
  }
  // Missing features are split by what the user can do: an unknown one may exist in a newer
  // program, while a known one that isn't offered won't come with an update.
  std::vector<std::string_view> not_offered;
  std::vector<std::string_view> unknown;
  for (const std::string& name : manifest.requires_features) {
    if (std::ranges::find(offered, name) != offered.end()) continue;
    (IsKnownPluginFeature(name) ? not_offered : unknown).push_back(name);
  }
  // Unknown features are reported first; the ones not offered are then left out of the message.
  if (!unknown.empty()) return fmt::format("{} (Missing plugin features: {}.)", kUpdateHint, fmt::join(unknown, ", "));
  if (!not_offered.empty()) {
    return fmt::format("This plugin needs {}, which Quarvel can't offer here.", fmt::join(not_offered, ", "));
  }
  return std::nullopt;
}

}  // namespace plugins
