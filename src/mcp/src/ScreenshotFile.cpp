// Writing a screenshot's PNG bytes at the path a client gave.
#include "detail/ScreenshotFile.h"

#include <filesystem>
#include <system_error>

#include "foundation/files/AtomicFile.h"

namespace mcp::detail {

// Saves PNG bytes under a client's path and returns the absolute path as UTF-8, or a message
// naming the step that failed. A relative path starts at the process's working directory. Missing
// folders are created and remain even if the write then fails.
std::expected<std::string, std::string> WriteScreenshotFile(std::string_view path, const std::vector<uint8_t>& png) {
  std::error_code error;
  // Going through char8_t makes the path read as UTF-8, whatever the platform's narrow encoding.
  const std::filesystem::path given(std::u8string(path.begin(), path.end()));
  const std::filesystem::path absolute = std::filesystem::absolute(given, error);
  if (error) return std::unexpected("Could not resolve the screenshot path: " + error.message());
  if (const std::filesystem::path folder = absolute.parent_path(); !folder.empty()) {
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected("Could not create the screenshot folder: " + error.message());
  }
  const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
  if (!files::ReplaceFileAtomically(absolute, bytes)) return std::unexpected("Could not write the screenshot file");
  const std::u8string text = absolute.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace mcp::detail
