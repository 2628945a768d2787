// Permission sets: reading, writing, comparing, describing, and the URL policy of plugin fetches.
#include "plugins/host/PluginPermissions.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <set>

#include "detail/PermissionsJson.h"
#include "foundation/text/AsciiCase.h"

namespace plugins {
namespace {

using nlohmann::json;

// Labels of lower-case letters, digits and dashes joined by ".", each beginning and ending with a letter or digit.
// Written out rather than as a regular expression, whose matcher recurses once per character of a long text.
bool IsHostName(std::string_view text) {
  if (text.empty()) return false;
  size_t start = 0;
  while (true) {
    // At the last label find() returns npos, and min() turns that into the end of the text, which
    // ends the loop below.
    const size_t end = std::min(text.find('.', start), text.size());
    const std::string_view label = text.substr(start, end - start);
    const auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    // An empty label is refused here, which covers "a..b", ".a" and "a.". It must be tested before
    // front() and back() are used.
    if (label.empty() || !alnum(label.front()) || !alnum(label.back())) return false;
    if (!std::ranges::all_of(label, [&](char c) { return alnum(c) || c == '-'; })) return false;
    if (end == text.size()) return true;
    start = end + 1;
  }
}

// At most five digits, so the value is 99999 or less and fits easily in 32 bits. The range of real
// ports is not checked here.
bool IsPortText(std::string_view text) {
  return !text.empty() && text.size() <= 5 && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// An optional "*." prefix, a host name, and an optional ":" with one to five digits.
bool IsHostPattern(std::string_view text) {
  // Only one leading "*." is taken off. "*.*.a.test" still has a star left and fails as a host
  // name, as does "*" alone.
  if (text.starts_with("*.")) text.remove_prefix(2);
  const size_t colon = text.find(':');
  // Without a colon substr(0, npos) is the whole text. "a.test:" is refused because the port after
  // the colon is empty.
  return IsHostName(text.substr(0, colon)) && (colon == std::string_view::npos || IsPortText(text.substr(colon + 1)));
}

// The patterns of a list for lookups, so that long lists cost n log n rather than n squared.
std::set<std::string_view> PatternSet(const std::vector<std::string>& list) {
  // The set holds views, so the list must outlive it and stay unchanged.
  return {list.begin(), list.end()};
}

constexpr std::string_view kHostMessage =
    "Each network host in plugin.json's permissions must be a lowercase host name, such as \"api.example.test\" or "
    "\"*.example.test\"";

}  // namespace

// Takes the whole manifest object and looks up the block itself. Without a block the plugin asks
// for nothing, which is not an error. Unknown names are errors, so a misspelled permission is not
// silently lost.
std::expected<PluginPermissions, std::string> ParsePluginPermissions(const json& object) {
  PluginPermissions permissions;
  const auto block = object.find("permissions");
  if (block == object.end()) return permissions;
  if (!block->is_object()) return std::unexpected("\"permissions\" in plugin.json must be an object");
  // The library keeps members sorted by name, so the first fault in name order is the one reported.
  for (const auto& [name, value] : block->items()) {
    if (name == "network") {
      if (!value.is_array() || value.empty()) {
        return std::unexpected("\"network\" in plugin.json's permissions must list the hosts the plugin connects to");
      }
      // The views point into the JSON value, which doesn't change here. Views into
      // permissions.network would break when that vector grows.
      std::set<std::string_view> seen;
      for (const json& host : value) {
        if (!host.is_string() || !IsHostPattern(host.get_ref<const std::string&>())) {
          return std::unexpected(std::string(kHostMessage));
        }
        // Repeats are dropped and the order of the manifest is kept: "b.test", "a.test", "b.test"
        // gives "b.test", "a.test".
        if (seen.insert(host.get_ref<const std::string&>()).second) permissions.network.push_back(host);
      }
    } else if (name == "files.dialog" || name == "files.pluginData") {
      if (!value.is_boolean()) {
        return std::unexpected(fmt::format("\"{}\" in plugin.json's permissions must be true or false", name));
      }
      (name == "files.dialog" ? permissions.files_dialog : permissions.files_plugin_data) = value.get<bool>();
    } else {
      return std::unexpected(
          fmt::format("plugin.json asks for the unknown permission \"{}\"; plugins can ask for \"files.dialog\", "
                      "\"files.pluginData\" and \"network\"",
                      name));
    }
  }
  return permissions;
}

// Writes only what is held, so an empty set becomes {}. An empty host list has to be left out,
// since ParsePluginPermissions refuses one.
json PluginPermissionsToJson(const PluginPermissions& permissions) {
  json object = json::object();
  if (permissions.files_dialog) object["files.dialog"] = true;
  if (permissions.files_plugin_data) object["files.pluginData"] = true;
  if (!permissions.network.empty()) object["network"] = permissions.network;
  return object;
}

// Hosts are compared as text, not by what they match: holding "*.a.test" does not cover a request
// for "api.a.test".
bool PluginPermissions::Covers(const PluginPermissions& requested) const {
  const std::set<std::string_view> held = PatternSet(network);
  return (!requested.files_dialog || files_dialog) && (!requested.files_plugin_data || files_plugin_data) &&
         std::ranges::all_of(requested.network, [&](const std::string& host) { return held.contains(host); });
}

// The host is expected in the form CheckFetchUrl puts in FetchTarget, with any port other than the
// scheme's default attached. "a.test" therefore does not allow "a.test:8443"; that needs a pattern
// with the port.
bool PluginPermissions::AllowsHost(std::string_view host) const {
  const std::string lowered = AsciiLower(host);
  return std::ranges::any_of(network, [&](std::string_view pattern) {
    if (pattern.size() > 1 && pattern.starts_with("*.")) {
      const std::string_view rest = pattern.substr(1);  // ".domain", the dot included
      // "*.a.test" allows "x.a.test" and "x.y.a.test". It does not allow "a.test", which is
      // shorter than ".a.test", nor "xa.test", which lacks the dot.
      return lowered.size() > rest.size() && std::string_view(lowered).ends_with(rest);
    }
    return pattern == lowered;
  });
}

// Keeps the order of the requested hosts. As in Covers, patterns must be equal as text to count as
// shared.
PluginPermissions IntersectPluginPermissions(const PluginPermissions& requested, const PluginPermissions& granted) {
  PluginPermissions both;
  both.files_dialog = requested.files_dialog && granted.files_dialog;
  both.files_plugin_data = requested.files_plugin_data && granted.files_plugin_data;
  const std::set<std::string_view> held = PatternSet(granted.network);
  for (const std::string& host : requested.network) {
    if (held.contains(host)) both.network.push_back(host);
  }
  return both;
}

// A built-in plugin gets all it requests. Any other gets only what is both requested and granted,
// so a permission added to its manifest has no effect until it is granted, and a plugin without an
// entry gets nothing.
void RefreshEffectivePermissions(PluginPermissions& effective, std::string_view plugin_id, bool built_in,
                                 const PluginPermissions& requested, const GrantedPermissions& granted) {
  if (built_in) {
    effective = requested;
    return;
  }
  const auto entry = granted.find(plugin_id);
  effective = entry == granted.end() ? PluginPermissions{} : IntersectPluginPermissions(requested, entry->second);
}

// One set for each single permission, with each host on its own: both file permissions and two
// hosts give four sets.
std::vector<PluginPermissions> SplitPluginPermissions(const PluginPermissions& permissions) {
  std::vector<PluginPermissions> singles;
  if (permissions.files_dialog) singles.push_back({.files_dialog = true});
  if (permissions.files_plugin_data) singles.push_back({.files_plugin_data = true});
  for (const std::string& host : permissions.network) singles.push_back({.network = {host}});
  return singles;
}

std::vector<std::string> DescribePluginPermissions(const PluginPermissions& permissions) {
  std::vector<std::string> lines;
  if (permissions.files_dialog) lines.emplace_back("Show file dialogs, and read or write the files you choose");
  if (permissions.files_plugin_data) lines.emplace_back("Keep files in a data folder of its own");
  if (!permissions.network.empty()) lines.push_back(fmt::format("Connect to {}", fmt::join(permissions.network, ", ")));
  return lines;
}

// The URL in the result is put together again from the checked parts, so the host held against the
// permissions is the host that is fetched.
std::expected<FetchTarget, std::string> CheckFetchUrl(std::string_view url) {
  const std::string head = AsciiLower(url.substr(0, 8));
  const bool https = url.size() >= 8 && head.starts_with("https://");
  const bool http = !https && url.size() >= 7 && head.starts_with("http://");
  if (!https && !http) return std::unexpected("Plugins fetch only http:// and https:// URLs");
  const std::string_view rest = url.substr(https ? 8 : 7);
  const size_t authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  const std::string_view authority = rest.substr(0, authority_end);
  std::string_view path = rest.substr(authority_end);
  path = path.substr(0, std::min(path.find('#'), path.size()));  // the fragment is dropped
  if (authority.find_first_of("@\\[]") != std::string_view::npos) {
    return std::unexpected("URLs with user names, passwords or IP version 6 addresses can't be fetched");
  }
  if (std::ranges::any_of(path, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x21 || byte == 0x5C || byte == 0x7F;
      })) {
    return std::unexpected("URLs can't hold spaces, control characters or backslashes; encode them");
  }
  const size_t colon = authority.find(':');
  const std::string host = AsciiLower(authority.substr(0, colon));
  if (!IsHostName(host)) return std::unexpected(fmt::format("'{}' is not a host name", authority));
  std::string target_host = host;
  if (colon != std::string_view::npos) {
    const std::string_view port_text = authority.substr(colon + 1);
    uint32_t port = 0;
    // from_chars runs only on one to five digits, so it can neither fail nor overflow; the range
    // test below then refuses 0 and 65536 to 99999.
    const bool digits = IsPortText(port_text);
    if (digits) std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (!digits || port < 1 || port > 65535) return std::unexpected(fmt::format("'{}' is not a port", port_text));
    if (port != (https ? 443u : 80u)) target_host += fmt::format(":{}", port);
  }
  FetchTarget target{.url = https ? "https://" : "http://", .host = target_host};
  target.url += target_host;
  if (!path.starts_with('/')) target.url += '/';
  target.url += path;
  return target;
}

}  // namespace plugins
