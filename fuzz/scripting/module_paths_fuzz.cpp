// Import specifiers as scripts write them, from any module: the first byte picks the importer, the rest is the
// specifier. A name that resolves is absolute, lexically normal and free of NUL characters, so the reader opens the
// very file that was checked; its file URL is plain ASCII of the allowed characters.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "detail/ModulePaths.h"

namespace {

constexpr std::array<std::string_view, 4> kImporters = {"<console>", "/scripts/main.js", "/a.js", "/x/y/z/deep.mjs"};

bool IsNormalAbsolute(std::string_view name) {
  if (!name.starts_with('/') || name.find('\0') != std::string_view::npos) return false;
  if (name.size() > 1 && name.ends_with('/')) return false;
  for (size_t start = 1; start < name.size();) {
    const size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

bool IsPlainUrl(std::string_view url) {
  if (!url.starts_with("file://")) return false;
  for (const char character : url) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte <= ' ' || byte >= 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view importer = kImporters[data[0] % kImporters.size()];
  const std::string_view specifier(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto name = scripting::detail::ResolveModuleName(importer, specifier);
  if (!name) {
    if (name.error().empty()) __builtin_trap();
    return 0;
  }
  if (specifier.find('\0') != std::string_view::npos) __builtin_trap();
  if (importer == scripting::detail::kConsoleModuleName && !specifier.starts_with('/')) __builtin_trap();
  if (!IsNormalAbsolute(*name)) __builtin_trap();
  if (!IsPlainUrl(scripting::detail::ModuleFileUrl(*name))) __builtin_trap();
  return 0;
}
