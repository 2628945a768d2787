// The plugin prelude's texts, compiled into the program from resources/plugins.
#pragma once

#include <array>
#include <string_view>

#include "foundation/files/EmbeddedText.h"

namespace plugins::detail {

extern const std::array<files::EmbeddedText, 2> kResources;

inline std::string_view PluginPreludeSource() {
  return kResources[0].text;
}
inline std::string_view PluginSurfacesSource() {
  return kResources[1].text;
}

}  // namespace plugins::detail
