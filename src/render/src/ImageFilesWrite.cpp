// Image files replace an existing file only once the new one is complete.
#include <string_view>
#include <system_error>

#include "foundation/files/AtomicFile.h"
#include "render/ImageFiles.h"

namespace render {
namespace {

std::expected<void, std::string> WriteImageBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                                                 std::string_view format) {
  // The length is passed along because image data contains zero bytes, which would end a plain C
  // string early.
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (auto written = files::ReplaceFileAtomically(path, content); !written) {
    return std::unexpected("could not write " + std::string(format) + " file '" + path.string() +
                           "': " + written.error().Cause());
  }
  return {};
}

}  // namespace

// A bare file name has an empty parent and passes. With the error code, is_directory does not
// throw, and a folder that cannot be queried is reported as missing.
std::expected<void, std::string> CheckImageFolder(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  std::error_code error;
  if (!folder.empty() && !std::filesystem::is_directory(folder, error))
    return std::unexpected("snapshot parent directory does not exist: " + folder.string());
  return {};
}

// The image is taken by value, so dividing out the alpha changes this copy and not the caller's
// pixels. The folder is checked first to spare the encoding when the file could not be written
// anyway.
std::expected<void, std::string> WritePngFile(const std::filesystem::path& path, image::ImageBitmap image,
                                              bool unpremultiply) {
  if (auto folder = CheckImageFolder(path); !folder) return folder;
  if (unpremultiply) UnpremultiplyAlpha(image.pixels);
  // The qualifier is needed: ImageBitmap's own namespace has an EncodePng too, which
  // argument-dependent lookup would add to an unqualified call.
  const auto bytes = render::EncodePng(image);
  if (!bytes) return std::unexpected(bytes.error());
  return WriteImageBytes(path, *bytes, "PNG");
}

// Follows the same steps as WritePngFile but leaves the pixels as they are, so a reference is
// enough. An encoding failure returns before any write, leaving an existing file untouched.
std::expected<void, std::string> WriteJpegFile(const std::filesystem::path& path, const image::ImageBitmap& image,
                                               int32_t quality) {
  if (auto folder = CheckImageFolder(path); !folder) return folder;
  const auto bytes = render::EncodeJpeg(image, quality);
  if (!bytes) return std::unexpected(bytes.error());
  return WriteImageBytes(path, *bytes, "JPEG");
}

}  // namespace render
