// The plugins compiled into the program: which ones, in what order, and that each manifest is one the host accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/extensions/PluginFiles.h"
#include "plugins/host/BuiltinPlugins.h"
#include "plugins/host/PluginManifest.h"

namespace plugins {
namespace {

// Walks the table that BuiltinPlugins returns and checks its order, the manifest and file paths of
// each plugin, and the full file list of one of them. FindFile looks a file up by its exact path
// and gives a pointer into the plugin's own list, or null when there is none. The order pinned by
// the first test is what lets the last one pick its plugin by position.
const BuiltinFile* FindFile(const BuiltinPlugin& plugin, std::string_view path) {
  const auto found = std::ranges::find(plugin.files, path, &BuiltinFile::path);
  return found == plugin.files.end() ? nullptr : &*found;
}

TEST(BuiltinPlugins, ListsTheTwelveInOrder) {
  std::vector<std::string_view> ids;
  for (const BuiltinPlugin& plugin : BuiltinPlugins()) ids.push_back(plugin.id);
  // The ids are in alphabetical order. A plugin added or removed has to change this list too, and
  // one that sorts before "cut-list" also shifts the index used in the last test.
  EXPECT_EQ(ids, (std::vector<std::string_view>{"cleanup", "cut-list", "face-area", "levels", "modify-solids", "obj",
                                                "rail-sweep", "select-similar", "shapes", "solid-inspector", "stl",
                                                "true-bend"}));
}

TEST(BuiltinPlugins, ManifestsAreAcceptedAndOnlyCutListAsksForFileDialogs) {
  for (const BuiltinPlugin& plugin : BuiltinPlugins()) {
    SCOPED_TRACE(std::string(plugin.id));
    const BuiltinFile* manifest_file = FindFile(plugin, "plugin.json");
    // The next line dereferences the pointer, so this has to be an ASSERT. It ends the whole test,
    // leaving the plugins after the failing one unchecked.
    ASSERT_NE(manifest_file, nullptr);
    const auto manifest = ParsePluginManifest(manifest_file->contents);
    ASSERT_TRUE(manifest.has_value()) << manifest.error();
    EXPECT_EQ(manifest->id, plugin.id);
    EXPECT_EQ(manifest->api_version, kPluginApiVersion);
    EXPECT_EQ(manifest->author, "Quarvel");
    EXPECT_EQ(manifest->license, "MIT");
    EXPECT_EQ(manifest->entry, "index.js");
    EXPECT_TRUE(manifest->requires_features.empty());
    // Comparing the whole struct against its defaults, with just the file dialog switched on for
    // "cut-list", also catches a manifest that asks for some other permission.
    PluginPermissions expected;
    expected.files_dialog = plugin.id == "cut-list";
    EXPECT_EQ(manifest->permissions, expected);
    EXPECT_FALSE(manifest->name.empty());
    EXPECT_FALSE(manifest->description.empty());
  }
}

TEST(BuiltinPlugins, FilesHaveSafeDistinctPathsAndAnEntryModule) {
  for (const BuiltinPlugin& plugin : BuiltinPlugins()) {
    SCOPED_TRACE(std::string(plugin.id));
    EXPECT_NE(FindFile(plugin, "index.js"), nullptr);
    std::vector<std::string_view> paths;
    for (const BuiltinFile& file : plugin.files) {
      EXPECT_TRUE(extensions::IsSafeRelativePath(file.path)) << file.path;
      EXPECT_EQ(file.path.find('\\'), std::string_view::npos) << file.path;
      EXPECT_FALSE(file.contents.empty()) << file.path;
      paths.push_back(file.path);
    }
    // adjacent_find sees only equal neighbours, so duplicates must be brought together by sorting
    // first.
    std::ranges::sort(paths);
    EXPECT_EQ(std::ranges::adjacent_find(paths), paths.end());
  }
}

TEST(BuiltinPlugins, CutListCarriesItsModulesAndIcon) {
  // Index 1 is "cut-list", right after "cleanup" in the order checked above.
  const BuiltinPlugin& cut_list = BuiltinPlugins()[1];
  std::vector<std::string_view> paths;
  for (const BuiltinFile& file : cut_list.files) paths.push_back(file.path);
  EXPECT_EQ(paths, (std::vector<std::string_view>{"plugin.json", "icons/cut-list.svg", "index.js", "nesting.js",
                                                  "parts.js", "report.js", "stock.js"}));
  EXPECT_TRUE(FindFile(cut_list, "icons/cut-list.svg")->contents.starts_with("<svg"));
}

}  // namespace
}  // namespace plugins
