// The plugin prelude's text, compiled into the program from resources/plugins.
#pragma once

#include <array>
#include <string_view>

namespace plugins::detail {

struct Resource {
  std::string_view name;
  std::string_view text;
};

extern const std::array<Resource, 1> kResources;

inline std::string_view PluginPreludeSource() {
  return kResources[0].text;
}

}  // namespace plugins::detail
