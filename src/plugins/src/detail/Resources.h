// The plugin prelude's texts, compiled into the program from resources/plugins.
#pragma once

#include <array>
#include <string_view>

#include "foundation/files/EmbeddedText.h"

namespace plugins::detail {

// The accessors below pick entries by fixed index, so the array's order is part of the contract:
// prelude, surfaces, viewport, tools, files. Moving one entry would hand out the wrong script
// text.
extern const std::array<files::EmbeddedText, 5> kResources;

inline std::string_view PluginPreludeSource() {
  return kResources[0].text;
}
inline std::string_view PluginSurfacesSource() {
  return kResources[1].text;
}
inline std::string_view PluginViewportSource() {
  return kResources[2].text;
}
inline std::string_view PluginToolsSource() {
  return kResources[3].text;
}
inline std::string_view PluginFilesSource() {
  return kResources[4].text;
}

}  // namespace plugins::detail
