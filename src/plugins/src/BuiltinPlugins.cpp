/*
 * Supplies the list of built-in plugins, which is empty here.
 */
#include "plugins/BuiltinPlugins.h"

namespace plugins {

std::span<const BuiltinPlugin> BuiltinPlugins() {
  return {};
}

}  // namespace plugins
