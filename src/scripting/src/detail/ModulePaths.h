// How an import specifier becomes a module name, and a module name its `import.meta.url`.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace scripting::detail {

// The name console input runs under; relative imports are refused from it.
inline constexpr std::string_view kConsoleModuleName = "<console>";

// The module name (a lexically normal absolute path) that `specifier` imported from `importer` names, or the
// message of the TypeError that refuses it.
std::expected<std::string, std::string> ResolveModuleName(std::string_view importer, std::string_view specifier);

// "file://" and the name, every byte outside letters, digits and "-._~/:" percent-encoded.
std::string ModuleFileUrl(std::string_view name);

}  // namespace scripting::detail
