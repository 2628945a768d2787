// Encoding rendered pixels as PNG or JPEG and writing image files, so that a failed write keeps the old file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "foundation/image/ImageBitmap.h"

namespace render {

// The PNG file's bytes. Fails with "PNG pixels do not match the image size", "image is too large to encode as PNG"
// or "could not encode snapshot as PNG".
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> EncodePng(const image::ImageBitmap& image);

// The JPEG file's bytes at `quality` clamped to 1..100; alpha is dropped. Fails with "JPEG pixels do not match the
// image size", "image is too large to encode as JPEG" or "could not encode snapshot as JPEG".
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> EncodeJpeg(const image::ImageBitmap& image,
                                                                          int32_t quality);

// Drawing onto a transparent background leaves colours multiplied by alpha; this divides them back out of every
// partly transparent RGBA pixel. Fully transparent and opaque pixels keep their bytes.
void UnpremultiplyAlpha(std::span<uint8_t> rgba);

// Fails with "snapshot parent directory does not exist: <folder>" when `path` names a folder that is not there.
// Snapshots check this before reading their pixels back.
[[nodiscard]] std::expected<void, std::string> CheckImageFolder(const std::filesystem::path& path);

// Each checks the folder, encodes and replaces the file atomically: on failure an existing file keeps its content
// and the error is "could not write PNG file '<path>': " (or JPEG) and the cause, or the folder or encoding error.
[[nodiscard]] std::expected<void, std::string> WritePngFile(const std::filesystem::path& path, image::ImageBitmap image,
                                                            bool unpremultiply);
[[nodiscard]] std::expected<void, std::string> WriteJpegFile(const std::filesystem::path& path,
                                                             const image::ImageBitmap& image, int32_t quality);

}  // namespace render
