// Permission sets in plugin.json and the state file, what they allow, and the URL policy of plugin fetches.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "detail/PermissionsJson.h"
#include "plugins/host/PluginPermissions.h"

namespace plugins {
namespace {

using nlohmann::json;

const std::string kHostMessage =
    "Each network host in plugin.json's permissions must be a lowercase host name, such as \"api.example.test\" or "
    "\"*.example.test\"";
const std::string kMustList = "\"network\" in plugin.json's permissions must list the hosts the plugin connects to";

// Takes the value of "permissions" as JSON text and returns the error, or an empty string if it is
// accepted. The text must be valid JSON, because json::parse throws otherwise.
std::string ErrorOfBlock(std::string_view block) {
  const auto read = ParsePluginPermissions(json::parse("{\"permissions\": " + std::string(block) + "}"));
  return read ? "" : read.error();
}

// The JSON library keeps object keys sorted, so the first fault goes by name and not by place in
// the text. "clipboard" is reported before "files.dialog" although it is written after it, and
// "files.dialog" before "zz".
TEST(PluginPermissions, ReadsTheBlockOrNamesTheFirstFaultInNameOrder) {
  struct Case {
    std::string block;
    std::string message;
  };
  // An empty host list is refused just like a value that isn't a list. Within a list, one entry
  // that isn't a lowercase host name, with an optional leading "*." and port, fails the block.
  const std::vector<Case> cases = {
      {"[]", "\"permissions\" in plugin.json must be an object"},
      {R"({"files.dialog": 1})", "\"files.dialog\" in plugin.json's permissions must be true or false"},
      {R"({"files.pluginData": "yes"})", "\"files.pluginData\" in plugin.json's permissions must be true or false"},
      {R"({"files.dialog": "yes", "clipboard": true})",
       "plugin.json asks for the unknown permission \"clipboard\"; plugins can ask for \"files.dialog\", "
       "\"files.pluginData\" and \"network\""},
      {R"({"zz": true, "files.dialog": "yes"})", "\"files.dialog\" in plugin.json's permissions must be true or false"},
      {R"({"network": []})", kMustList},
      {R"({"network": "b.test"})", kMustList},
      {R"({"network": ["B.test"]})", kHostMessage},
      {R"({"network": [""]})", kHostMessage},
      {R"({"network": ["b.test/"]})", kHostMessage},
      {R"({"network": ["b_c.test"]})", kHostMessage},
      {R"({"network": ["*.*.b.test"]})", kHostMessage},
      {R"({"network": [3]})", kHostMessage},
      {R"({"network": ["b.test:123456"]})", kHostMessage},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOfBlock(c.block), c.message) << c.block;
}

TEST(PluginPermissions, ReadsAndWritesTheSameSet) {
  // A missing block, an empty one and a permission set to false all mean that nothing is asked
  // for.
  EXPECT_TRUE(ParsePluginPermissions(json::object())->IsEmpty());
  EXPECT_TRUE(ParsePluginPermissions(json::parse(R"({"permissions": {}})"))->IsEmpty());
  EXPECT_TRUE(ParsePluginPermissions(json::parse(R"({"permissions": {"files.dialog": false}})"))->IsEmpty());
  const auto read = ParsePluginPermissions(json::parse(
      R"({"permissions": {"network": ["b.test", "localhost:8080", "b.test", "10.0.0.1"], "files.pluginData": true}})"));
  ASSERT_TRUE(read) << read.error();
  // The repeated "b.test" is dropped, and the rest stay in the order they were first written,
  // unsorted.
  EXPECT_EQ(read->network, (std::vector<std::string>{"b.test", "localhost:8080", "10.0.0.1"}));
  EXPECT_TRUE(read->files_plugin_data);
  // Only what is asked for is written, so "files.dialog" is left out rather than written as false.
  EXPECT_EQ(PluginPermissionsToJson(*read).dump(),
            R"({"files.pluginData":true,"network":["b.test","localhost:8080","10.0.0.1"]})");
  // The parser expects the whole plugin.json object, so the written set has to be wrapped under
  // "permissions" again before it is read.
  EXPECT_EQ(ParsePluginPermissions(json{{"permissions", PluginPermissionsToJson(*read)}}), read);
  EXPECT_EQ(PluginPermissionsToJson({.network = {"a.test"}}).dump(), R"({"network":["a.test"]})");
  EXPECT_EQ(PluginPermissionsToJson({}).dump(), "{}");
}

TEST(PluginPermissions, SplitsDescribesAndCompares) {
  const PluginPermissions all{.files_dialog = true, .files_plugin_data = true, .network = {"a.test", "*.b.test"}};
  EXPECT_EQ(DescribePluginPermissions(all),
            (std::vector<std::string>{"Show file dialogs, and read or write the files you choose",
                                      "Keep files in a data folder of its own", "Connect to a.test, *.b.test"}));
  const std::vector<PluginPermissions> singles = SplitPluginPermissions(all);
  // One set for each of the two file permissions and one for each host: 1 + 1 + 2 = 4.
  ASSERT_EQ(singles.size(), 4u);
  EXPECT_EQ(singles[0], PluginPermissions{.files_dialog = true});
  EXPECT_EQ(singles[1], PluginPermissions{.files_plugin_data = true});
  EXPECT_EQ(singles[2], PluginPermissions{.network = {"a.test"}});
  EXPECT_EQ(DescribePluginPermissions(singles[3]), std::vector<std::string>{"Connect to *.b.test"});

  const PluginPermissions granted{.files_dialog = true, .network = {"a.test", "*.b.test"}};
  EXPECT_TRUE(granted.Covers({.network = {"a.test"}}));
  EXPECT_TRUE(granted.Covers({}));
  EXPECT_FALSE(granted.Covers({.files_plugin_data = true}));
  // Covers compares host entries as text. "*.b.test" lets the plugin connect to x.b.test, but it
  // doesn't cover a request that names "x.b.test" itself.
  EXPECT_FALSE(granted.Covers({.network = {"x.b.test"}}));
  // Only what both sets hold remains: "files.dialog" and "a.test" are missing from the second,
  // "c.test" from the first.
  EXPECT_EQ(IntersectPluginPermissions(all, {.files_plugin_data = true, .network = {"*.b.test", "c.test"}}),
            (PluginPermissions{.files_plugin_data = true, .network = {"*.b.test"}}));
}

TEST(PluginPermissions, EffectivePermissionsFollowTheGrants) {
  const PluginPermissions requested{.files_dialog = true, .network = {"a.test"}};
  const GrantedPermissions granted = {{"p", {.network = {"a.test", "z.test"}}}};
  // Starts with a permission that is neither requested nor granted, to show that a refresh
  // replaces the old value and doesn't add to it.
  PluginPermissions effective{.files_plugin_data = true};
  RefreshEffectivePermissions(effective, "p", false, requested, granted);
  // What is left is both requested and granted: "z.test" was granted but never requested, and the
  // file dialogs were requested but not granted.
  EXPECT_EQ(effective, PluginPermissions{.network = {"a.test"}});
  RefreshEffectivePermissions(effective, "q", false, requested, granted);
  // Plugin "q" has no entry among the grants, so it gets nothing.
  EXPECT_TRUE(effective.IsEmpty());
  // With the third argument true the grants aren't consulted: "q" gets everything it requests,
  // still without an entry.
  RefreshEffectivePermissions(effective, "q", true, requested, granted);
  EXPECT_EQ(effective, requested);
}

TEST(PluginPermissions, MatchesHostsAgainstPatterns) {
  const PluginPermissions set{.network = {"*.b.test", "c.test"}};
  // A "*." pattern stands for one or more labels in front of the rest, and letter case in the host
  // doesn't matter.
  for (const char* host : {"x.b.test", "y.x.b.test", "C.TEST"}) EXPECT_TRUE(set.AllowsHost(host)) << host;
  // The wildcard needs at least one non-empty label, so neither "b.test" nor ".b.test" matches. A
  // port in the host must be in the pattern too.
  for (const char* host : {"b.test", "x.c.test", "x.b.test:8443", "", ".b.test"}) {
    EXPECT_FALSE(set.AllowsHost(host)) << host;
  }
  EXPECT_TRUE(PluginPermissions{.network = {"api.b.test:8443"}}.AllowsHost("api.b.test:8443"));
  EXPECT_FALSE(PluginPermissions{.network = {"api.b.test:8443"}}.AllowsHost("api.b.test"));
  EXPECT_TRUE(PluginPermissions{.network = {"*.b.test:8443"}}.AllowsHost("x.b.test:8443"));
  // Only the host CheckFetchUrl writes can match, and it never carries a default or zero-led port.
  for (const char* pattern : {"api.b.test:443", "api.b.test:08443"}) {
    const PluginPermissions odd{.network = {pattern}};
    // These URLs yield the hosts "api.b.test", "api.b.test:8443" and "api.b.test" again, and none
    // of them equals either pattern as text.
    for (const char* url : {"https://api.b.test/", "https://api.b.test:8443/", "https://api.b.test:443/"}) {
      EXPECT_FALSE(odd.AllowsHost(CheckFetchUrl(url)->host)) << pattern << " " << url;
    }
  }
}

// The scheme and host are lowercased, a missing path becomes "/", and the fragment is dropped. The
// rest of the path and the query keep their case, percent escapes and non-ASCII bytes.
TEST(FetchUrl, NormalisesTheUrlAndItsHost) {
  struct Case {
    std::string url;
    std::string normal;
    std::string host;
  };
  // A port is read as a number and then dropped if it is the scheme's default: "0080" becomes 80
  // and disappears for http, while 443 stays with http. Spaces are refused in the path but
  // accepted in the fragment, which isn't part of the result.
  const std::vector<Case> cases = {
      {"HTTPS://API.B.TEST", "https://api.b.test/", "api.b.test"},
      {"https://b.test:443/x", "https://b.test/x", "b.test"},
      {"http://b.test:0080/x", "http://b.test/x", "b.test"},
      {"http://b.test:443/x", "http://b.test:443/x", "b.test:443"},
      {"https://b.test:8443?q=1#top", "https://b.test:8443/?q=1", "b.test:8443"},
      {"https://b.test/a b#x y", "", ""},
      {"https://b.test/P%41th?Q#frag ment", "https://b.test/P%41th?Q", "b.test"},
      {"https://b.test#top", "https://b.test/", "b.test"},
      {"https://b.test/caf\xC3\xA9", "https://b.test/caf\xC3\xA9", "b.test"},
  };
  for (const Case& c : cases) {
    const auto target = CheckFetchUrl(c.url);
    // An empty expected URL marks a case that must be refused.
    if (c.normal.empty()) {
      EXPECT_FALSE(target) << c.url;
      continue;
    }
    ASSERT_TRUE(target) << c.url << ": " << target.error();
    EXPECT_EQ(target->url, c.normal) << c.url;
    EXPECT_EQ(target->host, c.host) << c.url;
  }
}

// A URL can break several rules, and the message shows which is checked first. A backslash in the
// host gets the message about user names and addresses, while one in the path gets the message
// about encoding.
TEST(FetchUrl, RefusesWithTheFirstBrokenRule) {
  const std::string scheme = "Plugins fetch only http:// and https:// URLs";
  const std::string user = "URLs with user names, passwords or IP version 6 addresses can't be fetched";
  const std::string encode = "URLs can't hold spaces, control characters or backslashes; encode them";
  struct Case {
    std::string url;
    std::string message;
  };
  // Messages about the host quote it as typed, with its case and port, as in 'B_C.test:80'.
  // Messages about the port quote only the port, which is empty when nothing follows the colon.
  const std::vector<Case> cases = {
      {"ftp://b.test/", scheme},
      {"https:/b.test", scheme},
      {"https", scheme},
      {"", scheme},
      {"https://me@b.test/", user},
      {"https://[::1]/", user},
      {"https://b\\c.test/", user},
      {"https://b.test/a b", encode},
      {"https://b.test/a\x7F", encode},
      {"https://b.test/a\\b", encode},
      {"https://b_c.test/", "'b_c.test' is not a host name"},
      {"https://B_C.test:80/", "'B_C.test:80' is not a host name"},
      {"https:///x", "'' is not a host name"},
      {"https://b.test:/", "'' is not a port"},
      {"https://b.test:0/", "'0' is not a port"},
      {"https://b.test:65536/", "'65536' is not a port"},
      {"https://b.test:123456/", "'123456' is not a port"},
      {"https://b.test:8a/", "'8a' is not a port"},
  };
  for (const Case& c : cases) {
    const auto target = CheckFetchUrl(c.url);
    // Must stop the test, because reading the error of a successful result is not allowed.
    ASSERT_FALSE(target) << c.url;
    EXPECT_EQ(target.error(), c.message) << c.url;
  }
  // The highest valid port, next to the refused 65536 above.
  EXPECT_TRUE(CheckFetchUrl("https://b.test:65535/"));
}

}  // namespace
}  // namespace plugins
