// Reading plugin.json and deciding whether a plugin can run here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/host/PluginManifest.h"

namespace plugins {
namespace {

// Builds a manifest whose id, name, version and apiVersion are already valid, so a refusal in a
// test must come from `extra`. For example, "entry": 4 is appended after a comma, giving ...,
// "apiVersion": 1, "entry": 4}. An empty `extra` adds no comma, because a trailing comma would
// break the JSON.
std::string Manifest(std::string_view extra) {
  return std::string(R"({"id": "a.b", "name": "Plugin", "version": "1.0.0", "apiVersion": 1)") +
         (extra.empty() ? "" : ", ") + std::string(extra) + "}";
}

// Turns a parse into one comparable string: "" for a manifest that parsed, otherwise the error
// text. The error is read only on the failing branch.
std::string ErrorOf(std::string_view text) {
  const auto manifest = ParsePluginManifest(text);
  return manifest ? "" : manifest.error();
}

// Shared by the rows where the id has the wrong characters or the wrong ends. Reserved Windows
// names get a different message.
const std::string kIdMessage =
    "\"id\" in plugin.json must be lowercase letters, digits, dots, dashes or underscores, starting and ending with a "
    "letter or digit";

// The parser stops at one message, so the order of its rules is part of what is tested. A row
// passes the rules ahead of the one it names: {"id": "a"} has a string id and fails at the missing
// name, while {"id": "A", "name": ""} still reports the missing version, because types and
// presence come before the id's spelling.
TEST(PluginManifest, ReportsTheFirstBrokenRule) {
  struct Case {
    std::string text;
    std::string message;
  };
  // A comment or stray text after a complete object spoils the whole file. Reserved names are
  // matched on the part before the dot, which is why "aux.tools" fails like "con". An apiVersion
  // of 1.0, "1" or true gets the same message as a missing one, since none of them is a JSON
  // integer.
  const std::vector<Case> cases = {
      {"", "plugin.json is not a JSON object"},
      {"[]", "plugin.json is not a JSON object"},
      {"null", "plugin.json is not a JSON object"},
      {R"({"id": "a"} // note)", "plugin.json is not a JSON object"},
      {R"({"id": "a", "name": "n"} x)", "plugin.json is not a JSON object"},
      {R"({"id": 5})", "\"id\" in plugin.json must be a string"},
      {R"({"id": "a"})", "plugin.json needs a \"name\""},
      {R"({"id": "a", "name": "n"})", "plugin.json needs a \"version\""},
      {R"({"id": "a", "name": "n", "version": null})", "\"version\" in plugin.json must be a string"},
      {R"({"id": "a", "name": "n", "version": "1", "license": 3})", "\"license\" in plugin.json must be a string"},
      {R"({"id": "A", "name": "n", "version": "1"})", kIdMessage},
      {R"({"id": "-a", "name": "n", "version": "1"})", kIdMessage},
      {R"({"id": "a.", "name": "n", "version": "1"})", kIdMessage},
      {R"({"id": "a b", "name": "n", "version": "1"})", kIdMessage},
      {R"({"id": "", "name": "n", "version": "1"})", kIdMessage},
      {R"({"id": "con", "name": "n", "version": "1"})",
       "\"id\" in plugin.json can't be \"con\", which Windows reserves"},
      {R"({"id": "aux.tools", "name": "n", "version": "1"})",
       "\"id\" in plugin.json can't be \"aux.tools\", which Windows reserves"},
      {R"({"id": "lpt3", "name": "n", "version": "1"})",
       "\"id\" in plugin.json can't be \"lpt3\", which Windows reserves"},
      {R"({"id": "a", "name": "", "version": "1"})", "\"name\" in plugin.json must not be empty"},
      {R"({"id": "a", "name": "n", "version": "1"})", "plugin.json needs an integer \"apiVersion\""},
      {R"({"id": "a", "name": "n", "version": "1", "apiVersion": 1.0})", "plugin.json needs an integer \"apiVersion\""},
      {R"({"id": "a", "name": "n", "version": "1", "apiVersion": "1"})", "plugin.json needs an integer \"apiVersion\""},
      {R"({"id": "a", "name": "n", "version": "1", "apiVersion": true})",
       "plugin.json needs an integer \"apiVersion\""},
      {Manifest(R"("entry": 4)"), "\"entry\" in plugin.json must be a string"},
      {Manifest(R"("entry": "../index.js")"),
       "\"entry\" in plugin.json must be a .js or .mjs file inside the plugin folder"},
      {Manifest(R"("permissions": [])"), "\"permissions\" in plugin.json must be an object"},
      {Manifest(R"("requires": ["scenes", 3])"), "\"requires\" in plugin.json must be a list of feature names"},
      {Manifest(R"("requires": "scenes")"), "\"requires\" in plugin.json must be a list of feature names"},
      // Two faults: the earlier rule wins.
      {R"({"id": "A", "name": ""})", "plugin.json needs a \"version\""},
      {Manifest(R"("entry": "x.ts", "requires": 1)"),
       "\"entry\" in plugin.json must be a .js or .mjs file inside the plugin folder"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the printed text
  // identifies the failing row.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
}

TEST(PluginManifest, RefusesANulInAnyField) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The check reaches nested values, object keys and fields the manifest doesn't know, and the
  // message names the top-level field that holds the NUL. When the field name itself is affected,
  // the message leaves the name out. For "id" the NUL is reported instead of the spelling rule.
  const std::vector<Case> cases = {
      {Manifest(R"("entry": "notes.txt\u0000.js")"), "\"entry\" in plugin.json must not hold a NUL character"},
      {Manifest(R"("entry": "index.js\u0000../../x.js")"), "\"entry\" in plugin.json must not hold a NUL character"},
      {R"({"id": "a\u0000b", "name": "n", "version": "1", "apiVersion": 1})",
       "\"id\" in plugin.json must not hold a NUL character"},
      {Manifest(R"("description": "\u0000")"), "\"description\" in plugin.json must not hold a NUL character"},
      {Manifest(R"("requires": ["scenes", "scenes\u0000x"])"),
       "\"requires\" in plugin.json must not hold a NUL character"},
      {Manifest(R"("permissions": {"network": ["a.example\u0000.b"]})"),
       "\"permissions\" in plugin.json must not hold a NUL character"},
      {Manifest(R"("permissions": {"files.dialog\u0000": true})"),
       "\"permissions\" in plugin.json must not hold a NUL character"},
      {Manifest(R"("other": {"deep": [["x\u0000"]]})"), "\"other\" in plugin.json must not hold a NUL character"},
      {Manifest(R"("ent\u0000ry": "x.js")"), "plugin.json must not hold a NUL character in a field name"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
}

TEST(PluginManifest, AcceptsValidIdsAndKeepsFieldsAsWritten) {
  // The edge cases of the id rule: one character serves as both start and end, digits may stand
  // alone, and "com10" and "console" merely begin like reserved names. The version here is "",
  // which is accepted although an empty name isn't.
  for (const char* id : {"a", "a.b", "a-b_c", "9", "com10", "console"}) {
    EXPECT_EQ(ErrorOf(R"({"id": ")" + std::string(id) + R"(", "name": "n", "version": "", "apiVersion": 1})"), "")
        << id;
  }
  // Parsing doesn't tidy up: "./main.js" keeps its prefix and the repeated "scenes" stays twice.
  // The unknown field "other" is no error.
  const auto manifest = ParsePluginManifest(
      R"({"id": "a", "name": "N", "version": "2", "description": "d", "author": "au", "license": "MIT",
          "apiVersion": 1, "entry": "./main.js", "requires": ["scenes", "scenes"], "other": 1,
          "permissions": {"files.dialog": true}})");
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->description, "d");
  EXPECT_EQ(manifest->author, "au");
  EXPECT_EQ(manifest->license, "MIT");
  EXPECT_EQ(manifest->entry, "./main.js");
  EXPECT_EQ(manifest->requires_features, (std::vector<std::string>{"scenes", "scenes"}));
  EXPECT_TRUE(manifest->permissions.files_dialog);
  // With no "entry" the manifest falls back to index.js, and with no "permissions" it asks for
  // nothing.
  const auto plain = ParsePluginManifest(Manifest(R"("requires": [])"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->entry, "index.js");
  EXPECT_TRUE(plain->permissions.IsEmpty());
}

// Values too large for int32_t are clamped, not wrapped, so that a later comparison still sees
// them as newer or older. Cut to 32 bits, 18446744073709551615 would become -1 and look like an
// old version.
TEST(PluginManifest, ApiVersionsBeyondThirtyTwoBitsStayOnTheirSide) {
  const auto with_version = [](std::string_view version) {
    return ParsePluginManifest(R"({"id": "a", "name": "n", "version": "1", "apiVersion": )" + std::string(version) +
                               "}");
  };
  for (const char* newer : {"99999999999", "18446744073709551615"}) {
    const auto manifest = with_version(newer);
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_EQ(manifest->api_version, INT32_MAX) << newer;
  }
  // The same rule at the other end: a hugely negative version becomes INT32_MIN, so it still
  // counts as older.
  const auto older = with_version("-99999999999");
  ASSERT_TRUE(older);
  EXPECT_EQ(older->api_version, INT32_MIN);
}

TEST(PluginManifest, EntryPathsStayInsideTheFolder) {
  // Dots are resolved before judging: src/../index.js comes back to the folder itself. A backslash
  // separates folders just as a slash does.
  for (const char* entry : {"index.js", "./lib/main.mjs", "src/../index.js", "lib\\main.js"}) {
    EXPECT_TRUE(IsPluginEntryPath(entry)) << entry;
  }
  // a/../../index.js goes down one level and up two, so it ends outside the folder. A drive prefix
  // is refused even without a slash, the extension must be lowercase, and "lib/" names no file.
  for (const char* entry : {"", "/index.js", "\\index.js", "C:index.js", "C:/index.js", "../index.js",
                            "a/../../index.js", "a\\..\\..\\index.js", "index.ts", "MAIN.JS", "lib/"}) {
    EXPECT_FALSE(IsPluginEntryPath(entry)) << entry;
  }
  using namespace std::string_view_literals;
  // The sv suffix keeps the full length. Passed as a plain C string, "notes.txt\0.js" would shrink
  // to "notes.txt" and fail for its extension, leaving the NUL rule untested.
  for (const std::string_view entry : {"notes.txt\0.js"sv, "index.js\0../../x.js"sv, "\0.js"sv}) {
    EXPECT_FALSE(IsPluginEntryPath(entry)) << entry.substr(0, entry.find('\0'));
  }
}

TEST(PluginCompatibility, JudgesApiVersionAndFeatures) {
  // The opening shared by refusals that a newer application would cure; the detail in brackets is
  // added per row.
  const std::string hint =
      "This plugin needs a newer Quarvel. Update from Help > Check for Updates or quarvel.example/download, then try "
      "again.";
  // A copy of the feature list, so that removing "network" leaves kPluginFeatures whole for the
  // rows that offer everything.
  std::vector<std::string_view> without_network(kPluginFeatures.begin(), kPluginFeatures.end());
  std::erase(without_network, "network");
  struct Case {
    int32_t api_version;
    std::vector<std::string> requires_features;
    bool network_offered;
    std::optional<std::string> message;
  };
  // nullopt means the plugin can run. Unknown features take precedence over known ones not offered
  // here: with "network" and "hologram" required and no network, the message names only
  // "hologram". Repeated requirements are listed as often as they were written.
  const std::vector<Case> cases = {
      {1, {}, true, std::nullopt},
      {1, {"scenes", "network"}, true, std::nullopt},
      {2, {}, true, hint + " (It uses plugin API version 2; this Quarvel has 1.)"},
      {0,
       {},
       true,
       "This plugin was made for plugin API version 0, which this Quarvel no longer runs. Ask its author "
       "for an update."},
      {-3,
       {},
       true,
       "This plugin was made for plugin API version -3, which this Quarvel no longer runs. Ask its "
       "author for an update."},
      {1, {"scenes", "hologram", "teleport"}, true, hint + " (Missing plugin features: hologram, teleport.)"},
      {1, {"network"}, false, "This plugin needs network, which Quarvel can't offer here."},
      {1, {"network", "hologram"}, false, hint + " (Missing plugin features: hologram.)"},
      {1, {"network", "network"}, false, "This plugin needs network, network, which Quarvel can't offer here."},
  };
  for (const Case& c : cases) {
    PluginManifest manifest{.api_version = c.api_version, .requires_features = c.requires_features};
    // The cast gives both branches of the conditional one type. The span only borrows its
    // elements, which is fine here because the vector outlives the loop.
    const std::span<const std::string_view> offered =
        c.network_offered ? std::span<const std::string_view>(kPluginFeatures) : without_network;
    EXPECT_EQ(CheckPluginCompatibility(manifest, offered), c.message) << c.api_version;
  }
  // Feature names are case-sensitive: "Scenes" isn't "scenes".
  EXPECT_TRUE(IsKnownPluginFeature("materialSurface"));
  EXPECT_FALSE(IsKnownPluginFeature("Scenes"));
}

}  // namespace
}  // namespace plugins
