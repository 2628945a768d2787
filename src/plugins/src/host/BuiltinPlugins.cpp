// The plugins that ship inside the program, mounted read-only from the compiled-in texts.
#include "plugins/host/BuiltinPlugins.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>

#include "detail/BuiltinPluginTexts.h"

namespace plugins {
namespace {

constexpr std::array<std::string_view, 12> kBuiltinIds = {
    "cleanup",    "cut-list",       "face-area", "levels",          "modify-solids", "obj",
    "rail-sweep", "select-similar", "shapes",    "solid-inspector", "stl",           "true-bend"};

struct BuiltinTable {
  // The embedded files with their paths made relative to their plugin's folder.
  std::array<BuiltinFile, std::tuple_size_v<decltype(detail::kBuiltinPluginTexts)>> files;
  std::array<BuiltinPlugin, kBuiltinIds.size()> plugins;
};

BuiltinTable MakeTable() {
  BuiltinTable table;
  std::size_t next = 0;
  for (std::size_t index = 0; index < kBuiltinIds.size(); ++index) {
    const std::string_view id = kBuiltinIds[index];
    const std::size_t first = next;
    // The build lists each plugin's files together, in the plugins' order.
    while (next < table.files.size()) {
      const std::string_view name = detail::kBuiltinPluginTexts[next].path;
      if (name.size() <= id.size() || !name.starts_with(id) || name[id.size()] != '/') break;
      table.files[next] = {name.substr(id.size() + 1), detail::kBuiltinPluginTexts[next].contents};
      ++next;
    }
    table.plugins[index] = {id, std::span<const BuiltinFile>(table.files).subspan(first, next - first)};
  }
  return table;
}

}  // namespace

std::span<const BuiltinPlugin> BuiltinPlugins() {
  static const BuiltinTable table = MakeTable();
  return table.plugins;
}

}  // namespace plugins
