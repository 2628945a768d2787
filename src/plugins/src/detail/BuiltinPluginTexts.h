// The files of resources/plugins/builtin compiled into the program, each named by its path below that folder
// ("<plugin id>/<path in the plugin>"), every plugin's files in a row.
#pragma once

#include <array>

#include "plugins/host/BuiltinPlugins.h"

namespace plugins::detail {

extern const std::array<BuiltinFile, 29> kBuiltinPluginTexts;

}  // namespace plugins::detail
