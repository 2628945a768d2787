// Where installed fonts are looked for, and the list of them built once per process.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "foundation/fonts/FontResolution.h"
#include "foundation/fonts/InstalledFonts.h"

namespace fonts {
namespace {

std::vector<std::filesystem::path> SplitFontDirs(std::string_view value) {
  std::vector<std::filesystem::path> directories;
  size_t start = 0;
  while (start <= value.size()) {
    const size_t end = std::min(value.find(';', start), value.size());
    if (end > start) directories.emplace_back(value.substr(start, end - start));
    start = end + 1;
  }
  return directories;
}

// The font folders of fontconfig's configuration, read without building its cache of fonts.
std::vector<std::filesystem::path> ConfiguredFontDirs() {
  std::vector<std::filesystem::path> directories;
  const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfig(), FcConfigDestroy);
  if (!config) return directories;
  const std::unique_ptr<FcStrList, decltype(&FcStrListDone)> list(FcConfigGetFontDirs(config.get()), FcStrListDone);
  if (!list) return directories;
  while (const FcChar8* directory = FcStrListNext(list.get())) {
    directories.emplace_back(reinterpret_cast<const char*>(directory));
  }
  return directories;
}

}  // namespace

std::vector<std::filesystem::path> FontDirectories() {
  const char* value = std::getenv("QUARVEL_FONT_DIRS");
  if (value != nullptr && *value != '\0') return SplitFontDirs(value);
  return ConfiguredFontDirs();
}

std::vector<InstalledFont> LoadInstalledFonts() {
  const std::vector<std::filesystem::path> directories = FontDirectories();
  std::vector<InstalledFont> faces = ScanFontFiles(directories);
  // An installed copy of a built-in face is not offered a second time.
  const std::vector<FontChoice>& builtIn = BuiltInFonts();
  std::erase_if(faces, [&](const InstalledFont& face) {
    return std::ranges::find(builtIn, face.label, &FontChoice::label) != builtIn.end();
  });
  return faces;
}

const std::vector<InstalledFont>& InstalledFonts() {
  static const std::vector<InstalledFont> installed = LoadInstalledFonts();
  return installed;
}

}  // namespace fonts
