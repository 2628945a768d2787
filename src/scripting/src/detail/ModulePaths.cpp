// Resolving an import specifier to a module name, and a module name to its import.meta.url.
#include "detail/ModulePaths.h"

#include <fmt/format.h>

#include <filesystem>

#include "foundation/files/PathText.h"

namespace scripting::detail {
namespace {

// Works on specifiers and names as text. ResolveModuleName checks the specifier, sorts it into
// relative or absolute, joins a relative one to the importer's folder and normalises the result,
// so different spellings of one path give one name. ModuleFileUrl takes such a name and encodes it
// byte by byte.
bool IsRelativeSpecifier(std::string_view specifier) {
  return specifier.starts_with("./") || specifier.starts_with("../");
}

}  // namespace

std::expected<std::string, std::string> ResolveModuleName(std::string_view importer, std::string_view specifier) {
  if (auto checked = files::CheckPathText(specifier); !checked) return std::unexpected(checked.error());
  const bool relative = IsRelativeSpecifier(specifier);
  if (!relative && !specifier.starts_with('/')) {
    return std::unexpected(fmt::format(
        "Cannot import '{}': only relative or absolute file paths can be imported, and the quarvel API is available "
        "as a global",
        specifier));
  }
  if (relative && importer == kConsoleModuleName) {
    return std::unexpected(fmt::format("Cannot import '{}' from the console: use an absolute path", specifier));
  }
  std::filesystem::path target(specifier);
  // parent_path drops the importer's file name: "../b.js" from "/a/lib/m.js" becomes
  // "/a/lib/../b.js", which normalises to "/a/b.js".
  if (relative) target = std::filesystem::path(importer).parent_path() / target;
  std::string name = target.lexically_normal().string();
  // A folder-like spelling ("./lib/") normalises with a trailing separator that no file name has.
  while (name.size() > 1 && name.ends_with('/')) name.pop_back();
  return name;
}

std::string ModuleFileUrl(std::string_view name) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string url = name.starts_with('/') ? "file://" : "file:///";
  for (const char character : name) {
    const auto byte = static_cast<unsigned char>(character);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       std::string_view("-._~/:").find(character) != std::string_view::npos;
    if (plain) {
      url += character;
    } else {
      // The cast to unsigned keeps the digit index in 0 to 15 for bytes above 127: 0xC3 gives 12
      // and 3, written "%C3".
      url += '%';
      url += kDigits[byte >> 4];
      url += kDigits[byte & 15];
    }
  }
  return url;
}

}  // namespace scripting::detail
