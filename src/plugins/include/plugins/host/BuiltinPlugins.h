// The plugins that ship inside the program, as texts mounted read-only under "quarvel-plugins/<id>".
#pragma once

#include <span>
#include <string_view>

namespace plugins {

struct BuiltinFile {
  std::string_view path;      // relative, "/" separated
  std::string_view contents;  // UTF-8
};

struct BuiltinPlugin {
  std::string_view id;
  std::span<const BuiltinFile> files;
};

// In the order the host lists them.
std::span<const BuiltinPlugin> BuiltinPlugins();

}  // namespace plugins
