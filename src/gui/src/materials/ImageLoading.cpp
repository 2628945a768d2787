// Loading a material image file in the background: read, checked by decoding, texture-set maps found.
#include "materials/ImageLoading.h"

#include <fmt/format.h>

#include <new>

#include "application/materials/TextureSetFiles.h"
#include "detail/FileNameText.h"
#include "foundation/files/RegularFile.h"
#include "gui/ImagePreview.h"

namespace gui::detail {
namespace {

// The decoded size, or the decode's message after the file's name.
std::expected<std::array<int32_t, 2>, std::string> CheckImage(const std::vector<uint8_t>& bytes,
                                                              const std::string& name) {
  // Decoding serves only to prove the bytes are an image and to learn the source size; the decoded
  // preview is discarded on return.
  std::expected<DecodedPreview, image::DecodeError> decoded = DecodePreview(bytes);
  if (!decoded) return std::unexpected(name + ": " + DescribeDecodeError(decoded.error()));
  return std::array<int32_t, 2>{decoded->source_width, decoded->source_height};
}

// A failure of the chosen file ends the load with a message, while a failing companion does not.
// Running out of memory leaves here as an exception, which LoadMaterialImage turns into a message.
std::expected<LoadedImage, std::string> Load(const std::filesystem::path& path, bool with_texture_set) {
  const std::string name = FileNameText(path);
  std::expected<std::vector<uint8_t>, std::string> bytes = ReadMaterialImageFile(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  const std::expected<std::array<int32_t, 2>, std::string> size = CheckImage(*bytes, name);
  if (!size) return std::unexpected(size.error());
  // The size was copied out by the check, so the bytes can be moved from here on without
  // duplicating the file's contents.
  LoadedImage loaded{.bytes = std::move(*bytes), .pixel_width = (*size)[0], .pixel_height = (*size)[1], .maps = {}};
  if (!with_texture_set) return loaded;
  const application::TextureSetMaps maps = application::FindTextureSetMaps(path);
  // The index is the map kind: a file found at index 2 fills loaded.maps[2], and kinds without a
  // file stay empty.
  for (size_t kind = 0; kind < maps.size(); ++kind) {
    if (!maps[kind]) continue;
    std::expected<std::vector<uint8_t>, std::string> map = ReadMaterialImageFile(*maps[kind]);
    // A companion that cannot be used is simply left out.
    if (map && CheckImage(*map, name)) loaded.maps[kind] = std::move(*map);
  }
  return loaded;
}

}  // namespace

std::expected<std::vector<uint8_t>, std::string> ReadMaterialImageFile(const std::filesystem::path& path) {
  const std::string name = FileNameText(path);
  std::expected<std::vector<uint8_t>, files::FileReadFailure> bytes =
      files::ReadRegularFile(path, kMaxMaterialImageBytes);
  if (bytes) return std::move(*bytes);
  switch (bytes.error()) {
    case files::FileReadFailure::kOpen:
      return std::unexpected("Could not open " + name + ".");
    case files::FileReadFailure::kSize:
      // The limit in the text is derived from the constant: 33,554,432 / 1,048,576 = 32. Integer
      // division would round a limit of 32.5 down to 32.
      return std::unexpected(
          fmt::format("Choose an image file of at most {} MB.", kMaxMaterialImageBytes / (1024 * 1024)));
    case files::FileReadFailure::kRead:
      // Falls to the shared return below, which also covers a value that no case names.
      break;
  }
  return std::unexpected("Could not read " + name + ".");
}

std::expected<LoadedImage, std::string> LoadMaterialImage(const std::filesystem::path& path, bool with_texture_set) {
  // Reading and decoding can allocate a lot, so a failed allocation becomes an ordinary error
  // here. Other exceptions pass through.
  try {
    return Load(path, with_texture_set);
  } catch (const std::bad_alloc&) {
    return std::unexpected("There is not enough memory to open " + FileNameText(path) + ".");
  }
}

}  // namespace gui::detail
