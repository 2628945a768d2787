// Reading a catalog document: plugins with a status and versions, each version with its package digest.
#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "detail/StrictJson.h"
#include "plugins/extensions/PluginCatalog.h"

namespace extensions {
namespace {

using nlohmann::json;

// A SHA-256 digest has 32 bytes, each written as two hexadecimal digits.
constexpr size_t kDigestLength = 64;

// "reviewed" gives true, "community" false; anything else nothing.
std::optional<bool> ParseCatalogStatus(const json& value) {
  // `get_ref` throws when the value is not a string, so the type is tested first.
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  if (text == "reviewed") return true;
  if (text == "community") return false;
  return std::nullopt;
}

// Lower-cased; empty when it is not 64 hexadecimal digits.
std::optional<std::string> NormaliseDigest(std::string digest) {
  // `PluginCatalog::Verdict` compares digests with plain equality, so upper-case digits from a
  // catalog have to be folded here or they would not match a lower-case digest.
  std::ranges::transform(digest, digest.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; });
  const bool hexadecimal =
      std::ranges::all_of(digest, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  if (digest.size() != kDigestLength || !hexadecimal) return std::nullopt;
  return digest;
}

// Shared by the plugin's status and a version's own, so both faults read the same.
std::string StatusMessage(std::string_view id) {
  return fmt::format("{}: \"status\" must be \"reviewed\" or \"community\"", id);
}

}  // namespace

// Flattens the document into one entry per plugin version, so a plugin with two versions gives two
// entries and one with an empty list gives none. A single bad item refuses the whole catalog;
// `TakeResponse` then keeps the entries it already had.
std::expected<std::vector<CatalogEntry>, std::string> ParseCatalog(std::string_view text) {
  const std::optional<json> document = plugins::detail::ParseStrictJson(text);
  // The order of the tests matters: `[]` on a const json object requires the key to exist, so
  // `contains` is asked first. The checks on plugins and versions below follow the same pattern.
  if (!document || !document->is_object() || !document->contains("plugins") || !(*document)["plugins"].is_array()) {
    return std::unexpected("The catalog has no \"plugins\" list");
  }
  std::vector<CatalogEntry> entries;
  for (const json& plugin : (*document)["plugins"]) {
    if (!plugin.is_object() || !plugin.contains("id") || !plugin["id"].is_string() ||
        plugin["id"].get_ref<const std::string&>().empty()) {
      return std::unexpected("A catalog plugin has no \"id\"");
    }
    // Refers into `document`, which lives until the function returns, so the id is copied only
    // when an entry is made.
    const std::string& id = plugin["id"].get_ref<const std::string&>();
    // A missing status ends up the same as an unknown one, and both are refused just below.
    const std::optional<bool> reviewed =
        plugin.contains("status") ? ParseCatalogStatus(plugin["status"]) : std::nullopt;
    if (!reviewed) return std::unexpected(StatusMessage(id));
    if (!plugin.contains("versions") || !plugin["versions"].is_array()) {
      return std::unexpected(fmt::format("{}: \"versions\" must be a list", id));
    }
    for (const json& version : plugin["versions"]) {
      if (!version.is_object() || !version.contains("version") || !version["version"].is_string() ||
          !version.contains("sha256") || !version["sha256"].is_string()) {
        return std::unexpected(fmt::format("{}: each version needs a \"version\" and a \"sha256\"", id));
      }
      std::optional<std::string> digest = NormaliseDigest(version["sha256"].get<std::string>());
      if (!digest) return std::unexpected(fmt::format("{}: \"sha256\" must be 64 hexadecimal digits", id));
      // A version's own status overrides the plugin's.
      std::optional<bool> version_reviewed = reviewed;
      // With a plugin marked "reviewed", a version marked "community" gives false and a version
      // without a status keeps true. An invalid status is an error and does not fall back to the
      // plugin's.
      if (version.contains("status")) {
        version_reviewed = ParseCatalogStatus(version["status"]);
        if (!version_reviewed) return std::unexpected(StatusMessage(id));
      }
      entries.push_back({.id = id,
                         .version = version["version"].get<std::string>(),
                         .sha256 = std::move(*digest),
                         .reviewed = *version_reviewed});
    }
  }
  return entries;
}

}  // namespace extensions
