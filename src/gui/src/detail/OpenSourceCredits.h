// The open-source projects the program links and ships, each with the licence of its Debian package and the
// address of that package's copyright file; the built-in fonts and the site data come from npm packages and link
// their licence.
#pragma once

#include <array>
#include <string_view>

namespace gui::detail {

struct OpenSourceCredit {
  std::string_view name;
  std::string_view license;
  std::string_view address;
};

inline constexpr std::array<OpenSourceCredit, 22> kOpenSourceCredits = {{
    {"Dear ImGui", "Expat", "https://sources.debian.org/src/imgui/1.86+ds-1/debian/copyright/"},
    {"GLFW", "Zlib", "https://sources.debian.org/src/glfw3/3.3.8-1/debian/copyright/"},
    {"librsvg", "LGPL-2+", "https://sources.debian.org/src/librsvg/2.54.7+dfsg-1~deb12u2/debian/copyright/"},
    {"libcurl", "curl", "https://sources.debian.org/src/curl/7.88.1-10+deb12u15/debian/copyright/"},
    {"spdlog", "Expat", "https://sources.debian.org/src/spdlog/1:1.10.0+ds-0.4/debian/copyright/"},
    {"fmt", "Expat with embedded exception", "https://sources.debian.org/src/fmtlib/9.1.0+ds1-2/debian/copyright/"},
    {"CLI11", "BSD-3-clause", "https://sources.debian.org/src/cli11/2.1.2+ds-1/debian/copyright/"},
    {"JSON for Modern C++", "Expat", "https://sources.debian.org/src/nlohmann-json3/3.11.2-2/debian/copyright/"},
    {"FlatBuffers", "Apache-2.0", "https://sources.debian.org/src/flatbuffers/2.0.8+dfsg1-2/debian/copyright/"},
    {"Clipper", "Boost", "https://sources.debian.org/src/libpolyclipping/6.4.2-7/debian/copyright/"},
    {"zlib", "Zlib", "https://sources.debian.org/src/zlib/1:1.2.13.dfsg-1/debian/copyright/"},
    {"libpng", "libpng", "https://sources.debian.org/src/libpng1.6/1.6.39-2+deb12u4/debian/copyright/"},
    {"libjpeg-turbo", "BSD-BY-LC-NE", "https://sources.debian.org/src/libjpeg-turbo/1:2.1.5-2/debian/copyright/"},
    {"stb", "public-domain or Expat",
     "https://sources.debian.org/src/libstb/0.0~git20220908.8b5f1f3+ds-1/debian/copyright/"},
    {"Inter", "OFL-1.1", "https://sources.debian.org/src/fonts-inter/4.0~beta7+ds-1/debian/copyright/"},
    {"Manrope", "OFL-1.1", "https://sources.debian.org/src/fonts-manrope/4.504+git20201211-2/debian/copyright/"},
    {"DejaVu", "bitstream-vera", "https://sources.debian.org/src/fonts-dejavu/2.37-6/debian/copyright/"},
    {"Source Sans 3", "OFL-1.1", "https://unpkg.com/source-sans@3.52.0/LICENSE.md"},
    {"Source Serif 4", "OFL-1.1", "https://unpkg.com/source-serif@4.5.1/LICENSE.md"},
    {"Source Code Pro", "OFL-1.1", "https://unpkg.com/source-code-pro@2.42.0/LICENSE.md"},
    // The site tables are built from these: the cities and their zones, and the land of the Sun panel's map.
    {"city-timezones (Natural Earth places)", "MIT", "https://unpkg.com/city-timezones@1.3.4/package.json"},
    {"world-atlas (Natural Earth land)", "ISC", "https://unpkg.com/world-atlas@2.0.2/LICENSE"},
}};

}  // namespace gui::detail
