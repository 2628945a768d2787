// Paths as the interface shows and reads them: lossy UTF-8 text for display, the real path for files.
#include "files/detail/PathText.h"

#include <system_error>

#include "foundation/text/Utf8.h"

namespace gui::detail {

// Converts between paths and display text, and compares folders by their text without touching the
// disk. PathText repairs what is not valid UTF-8, so PathFromText may not lead back to the same
// file.
std::string PathText(const std::filesystem::path& path) {
  return RepairUtf8(path.native());
}

std::filesystem::path PathFromText(std::string_view text) {
  return std::filesystem::path(std::string(text));
}

bool IsExistingDirectory(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  // symlink_status does not follow links, so a dangling link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::filesystem::path NormalizeFolderText(const std::filesystem::path& path) {
  const std::string& text = path.native();
  // The relative-path test keeps "/" whole, while "/a/b/" becomes "/a/b".
  if (!text.empty() && text.back() == '/' && path.has_relative_path()) return path.parent_path();
  return path;
}

namespace {

std::string CanonicalFolderText(const std::filesystem::path& path) {
  // "/a/./b/" normalizes to "/a/b/" and then loses its last slash.
  std::string text = path.lexically_normal().native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

bool SameFolder(const std::filesystem::path& first, const std::filesystem::path& second) {
  return CanonicalFolderText(first) == CanonicalFolderText(second);
}

bool HasParentFolder(const std::filesystem::path& folder) {
  return NormalizeFolderText(folder).has_relative_path();
}

}  // namespace gui::detail
