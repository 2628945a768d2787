// Reading a file of a plugin's own folder for the natives that take a path from the plugin.
#include "plugins/host/ReadPluginFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "detail/ReadFile.h"
#include "foundation/files/PathText.h"
#include "plugins/extensions/PluginFiles.h"
#include "plugins/host/NativeContext.h"
#include "scripting/ScriptException.h"

namespace plugins {
namespace {

using scripting::ScriptException;

[[noreturn]] void Unreadable(std::string_view description) {
  throw ScriptException(ScriptException::kTypeError, "Could not read the " + std::string(description));
}

[[noreturn]] void TooLarge(std::string_view description, uint64_t cap) {
  throw ScriptException(ScriptException::kRangeError, fmt::format("The {} is larger than {} bytes", description, cap));
}

// The file the path names once links and ".." are resolved, when that is still inside the folder: a link in the
// folder must not hand out any file of the user.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& folder, std::string_view path) {
  std::error_code error;
  const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
  if (error) return std::nullopt;
  const std::filesystem::path target = std::filesystem::weakly_canonical(folder / path, error);
  if (error) return std::nullopt;
  const std::string relative = target.lexically_relative(root).generic_string();
  if (relative == "." || !extensions::IsSafeRelativePath(relative)) return std::nullopt;
  return target;
}

}  // namespace

std::string ReadPluginFile(const NativeContext& context, std::string_view path, uint64_t cap,
                           std::string_view description) {
  if (auto checked = files::CheckPathText(path); !checked) {
    throw ScriptException(ScriptException::kTypeError, checked.error());
  }
  if (context.files != nullptr) {
    std::string key(path);
    std::ranges::replace(key, '\\', '/');
    // Keyed as the module loader keys them: "./icons/a.svg" is "icons/a.svg".
    key = std::filesystem::path(key).lexically_normal().generic_string();
    const auto found = context.files->find(key);
    if (found == context.files->end()) Unreadable(description);
    if (found->second.size() > cap) TooLarge(description, cap);
    return found->second;
  }
  const std::optional<std::filesystem::path> file = ResolveInside(context.folder, path);
  if (!file) Unreadable(description);
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(*file, error);
  if (error) Unreadable(description);
  if (size > cap) TooLarge(description, cap);
  detail::ReadResult read = detail::ReadRegularFile(*file, cap);
  if (!read.bytes) {
    if (read.failure == detail::ReadFailure::kTooLarge) TooLarge(description, cap);
    Unreadable(description);
  }
  return std::move(*read.bytes);
}

}  // namespace plugins
