// The plugin prelude's text, compiled into the program from resources/plugins.
#pragma once

#include <array>
#include <string_view>

#include "foundation/files/EmbeddedText.h"

namespace plugins::detail {

extern const std::array<files::EmbeddedText, 1> kResources;

inline std::string_view PluginPreludeSource() {
  return kResources[0].text;
}

}  // namespace plugins::detail
