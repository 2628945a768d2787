// Whole-file JSON writes and damaged-file set-asides for the plugins' files, and the relative-path test.
#include "plugins/extensions/PluginFiles.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "foundation/files/AtomicFile.h"

namespace extensions {

// Creates the parent folder if needed, then replaces the file in one step. An empty path counts as
// success and writes nothing. Errors come back as text that names the path.
std::expected<void, std::string> WriteFileAtomically(const std::filesystem::path& path, const nlohmann::json& value,
                                                     JsonLayout layout) {
  if (path.empty()) return {};
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);  // the write reports a folder that is missing
  const bool indented = layout == JsonLayout::kIndented;
  // An indent of -1 puts everything on one line. The `replace` handler swaps invalid UTF-8 for
  // U+FFFD, where the default handler would throw.
  std::string text = value.dump(indented ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (indented) text += '\n';
  const std::expected<void, files::ReplaceFailure> written = files::ReplaceFileAtomically(path, text);
  if (written) return {};
  const bool replacing =
      written.error().step == files::ReplaceStep::kReplace || written.error().step == files::ReplaceStep::kFlushFolder;
  return std::unexpected((replacing ? "Could not replace " : "Could not write ") + path.string());
}

// Returns a sentence for the caller to add to its warning, on success and on failure alike.
// `a.json` becomes `a.json.damaged`, and an earlier file of that name is replaced.
std::string SetAsideDamagedFile(const std::filesystem::path& path) {
  std::filesystem::path target = path;
  target += ".damaged";
  std::error_code error;
  std::filesystem::rename(path, target, error);
  // A rename cannot cross file systems, so the file is copied and the original then removed, but
  // only once the copy has succeeded.
  if (error == std::errc::cross_device_link) {
    std::filesystem::copy_file(path, target, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) std::filesystem::remove(path, error);
  }
  if (error) return "It couldn't be kept aside, so it will be replaced: " + error.message();
  return "It is kept as " + target.string() + ".";
}

// Looks at the text alone and accepts both slash kinds on every system. Only a whole `..` segment
// is refused: `a/../b` and `a\..` fail, while `a/..b` passes.
bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
  // A drive prefix ("C:", "C:x") is a root on every system.
  if (path.size() >= 2 && path[1] == ':') return false;
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find_first_of("/\\", start), path.size());
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace extensions
