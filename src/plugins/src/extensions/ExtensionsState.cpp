// Reading and writing "extensions.json".
#include "plugins/extensions/ExtensionsState.h"

#include <nlohmann/json.hpp>

#include "detail/PermissionsJson.h"
#include "detail/ReadFile.h"
#include "detail/StrictJson.h"
#include "plugins/extensions/PluginFiles.h"

namespace extensions {
namespace {

using nlohmann::json;

// The state file is the program's own; anything this large is no state it wrote.
constexpr uint64_t kMaxStateFileBytes = 64ull << 20;

// A missing member or one that is not an array adds nothing, and elements that are not strings are
// skipped. For example, ["a", 3, "a"] adds just "a".
void ReadStrings(const json& object, std::string_view key, std::set<std::string, std::less<>>& into) {
  const auto value = object.find(key);
  if (value == object.end() || !value->is_array()) return;
  for (const json& element : *value) {
    if (element.is_string()) into.insert(element.get<std::string>());
  }
}

// Keeps only the members whose value is a string: {"1.0": "x", "1.1": 5} adds the one entry "1.0".
void ReadStringMembers(const json& object, std::map<std::string, std::string, std::less<>>& into) {
  for (const auto& [name, value] : object.items()) {
    if (value.is_string()) into[name] = value.get<std::string>();
  }
}

}  // namespace

// Reads member by member into a default state, so a missing member or one of the wrong type keeps
// its default without costing the others.
ExtensionsState ReadExtensionsFile(const std::filesystem::path& path, std::vector<std::string>& warnings) {
  ExtensionsState state;
  const plugins::detail::ReadResult read = plugins::detail::ReadRegularFile(path, kMaxStateFileBytes);
  // An unreadable file, such as one that does not exist yet, gives the default state without a
  // warning. One over the size limit goes on with no bytes and is treated as damaged, as is an
  // empty file, whose text is not JSON.
  if (!read.bytes && read.failure == plugins::detail::ReadFailure::kUnreadable) return state;
  const std::optional<json> parsed = read.bytes ? plugins::detail::ParseStrictJson(*read.bytes) : std::nullopt;
  if (!parsed || !parsed->is_object()) {
    // Only a plain file is set aside and warned about; for a link the default state is returned
    // silently.
    if (plugins::detail::IsPlainRegularFile(path)) {
      warnings.push_back("The extensions file was damaged, so plugins start as if newly added, with nothing granted. " +
                         SetAsideDamagedFile(path));
    }
    return state;
  }
  const json& object = *parsed;
  ReadStrings(object, "disabled", state.disabled);
  ReadStrings(object, "openPanels", state.open_panels);
  if (const auto reload = object.find("reloadOnChange"); reload != object.end() && reload->is_boolean()) {
    state.reload_on_change = reload->get<bool>();
  }
  if (const auto pins = object.find("pins"); pins != object.end() && pins->is_object()) {
    for (const auto& [id, versions] : pins->items()) {
      if (!versions.is_object()) continue;
      std::map<std::string, std::string, std::less<>> digests;
      ReadStringMembers(versions, digests);
      // An id without a single usable digest gets no entry, matching the writer, which leaves out
      // ids with no versions.
      if (!digests.empty()) state.pins[id] = std::move(digests);
    }
  }
  if (const auto installed = object.find("installed"); installed != object.end() && installed->is_object()) {
    ReadStringMembers(*installed, state.installed);
  }
  if (const auto catalog = object.find("catalog"); catalog != object.end() && catalog->is_string()) {
    state.catalog = catalog->get<std::string>();
  }
  if (const auto granted = object.find("granted"); granted != object.end() && granted->is_object()) {
    for (const auto& [id, permissions] : granted->items()) {
      // Read exactly as plugin.json's block; a grant that would not pass there is dropped.
      std::expected<plugins::PluginPermissions, std::string> read_grant =
          plugins::ParsePluginPermissions(json{{"permissions", permissions}});
      if (read_grant) state.granted[id] = std::move(*read_grant);
    }
  }
  return state;
}

// The member names here are those ReadExtensionsFile looks up, so a name has to change in both or
// the saved value is lost on the next read.
std::expected<void, std::string> WriteExtensionsFile(const std::filesystem::path& path, const ExtensionsState& state) {
  // Started as an object so that a state without grants is written as {} and not as null.
  json granted = json::object();
  for (const auto& [id, permissions] : state.granted) granted[id] = plugins::PluginPermissionsToJson(permissions);
  json pins = json::object();
  for (const auto& [id, versions] : state.pins) {
    if (!versions.empty()) pins[id] = versions;
  }
  const json object = {{"catalog", state.catalog},
                       {"disabled", state.disabled},
                       {"granted", std::move(granted)},
                       {"installed", state.installed},
                       {"openPanels", state.open_panels},
                       {"pins", std::move(pins)},
                       {"reloadOnChange", state.reload_on_change}};
  return WriteFileAtomically(path, object);
}

// Matches the exact version text: with only "1.0.0" pinned for a plugin, asking for "1.0.1" gives
// nothing, just like an unknown id.
std::optional<std::string> FindPin(const ExtensionsState& state, std::string_view plugin_id, std::string_view version) {
  const auto versions = state.pins.find(plugin_id);
  if (versions == state.pins.end()) return std::nullopt;
  const auto digest = versions->second.find(version);
  if (digest == versions->second.end()) return std::nullopt;
  return digest->second;
}

}  // namespace extensions
