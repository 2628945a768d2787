// What a plugin may do beyond the plugin API: show file dialogs, keep a data folder, connect to named hosts; and the
// one URL policy every plugin fetch and catalog download passes.
#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plugins {

struct PluginPermissions {
  bool files_dialog = false;       // "files.dialog": file dialogs, and the files the user chooses in them
  bool files_plugin_data = false;  // "files.pluginData": a data folder of its own
  // "network": host patterns such as "api.example.test" or "*.example.test:8443", without repeats, first order kept.
  std::vector<std::string> network;

  [[nodiscard]] bool IsEmpty() const { return !files_dialog && !files_plugin_data && network.empty(); }
  // Called on a granted set: every flag and pattern (same text) of `requested` is held here.
  [[nodiscard]] bool Covers(const PluginPermissions& requested) const;
  // The host, lower-cased, equals a pattern, or ends with a "*." pattern's rest and is longer than it. Ports take
  // part as text, as CheckFetchUrl writes them.
  [[nodiscard]] bool AllowsHost(std::string_view host) const;

  friend bool operator==(const PluginPermissions&, const PluginPermissions&) = default;
};

// The permissions granted, by plugin id.
using GrantedPermissions = std::map<std::string, PluginPermissions, std::less<>>;

// The flags both hold, and the requested patterns the granted list holds with the same text, in requested order.
[[nodiscard]] PluginPermissions IntersectPluginPermissions(const PluginPermissions& requested,
                                                           const PluginPermissions& granted);

// A running plugin's effective permissions: a built-in plugin gets all it asks for, any other what it asks for and
// was granted under its id, nothing when nothing was.
void RefreshEffectivePermissions(PluginPermissions& effective, std::string_view plugin_id, bool built_in,
                                 const PluginPermissions& requested, const GrantedPermissions& granted);

// One single-permission set per permission: the dialogs, the data folder, then one per host pattern.
[[nodiscard]] std::vector<PluginPermissions> SplitPluginPermissions(const PluginPermissions& permissions);

// The sentences that tell the user what the set allows; "Connect to " joins all the hosts with ", ".
[[nodiscard]] std::vector<std::string> DescribePluginPermissions(const PluginPermissions& permissions);

// What a fetch requests: the normalised URL, and the host (with ":" and the port when it is not the scheme's
// default) that the patterns are matched against.
struct FetchTarget {
  std::string url;
  std::string host;
  friend bool operator==(const FetchTarget&, const FetchTarget&) = default;
};

// The URL policy: http or https, no user information or IPv6 literal, no spaces, control characters or backslashes
// before the fragment, a host name and an optional port from 1 to 65535. The message says what is wrong.
[[nodiscard]] std::expected<FetchTarget, std::string> CheckFetchUrl(std::string_view url);

}  // namespace plugins
