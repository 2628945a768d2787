// Creating a folder the user named in the file browser, or the message why it could not be.
#include "files/detail/NewFolder.h"

#include <system_error>

#include "files/detail/PathText.h"

namespace gui::detail {

std::expected<std::filesystem::path, std::string> CreateNewFolder(const std::filesystem::path& parent,
                                                                  std::string_view name) {
  const std::filesystem::path folder_name = PathFromText(name);
  if (name.empty() || folder_name != folder_name.filename() || folder_name == "." || folder_name == "..") {
    return std::unexpected("Folder names cannot contain slashes.");
  }
  const std::filesystem::path target = parent / folder_name;
  std::error_code error;
  if (std::filesystem::create_directory(target, error)) return target;
  if (!error) return std::unexpected("A folder with that name already exists.");
  return std::unexpected(error.message());
}

}  // namespace gui::detail
