// A path's last part as UTF-8 text, for messages and labels.
#pragma once

#include <filesystem>
#include <string>

namespace gui::detail {

inline std::string FileNameText(const std::filesystem::path& path) {
  const std::u8string name = path.filename().u8string();
  return {name.begin(), name.end()};
}

}  // namespace gui::detail
