// Moving materials between files and the model: importing a chosen file, recognising a model material that equals
// a read one, and exporting a model material with its credit.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "interchange/materialfile/MaterialFile.h"
#include "model/Material.h"

namespace materialfile {

// The largest file the import reads, 64 MiB.
inline constexpr uint64_t kMaxImportBytes = 67'108'864;

// Reads a .skm file (by its extension, in any case) or a material file; a material without a name takes the file's
// stem. Only regular files are read, without blocking on a pipe. Messages name the file without its folder.
[[nodiscard]] std::expected<MaterialFile, std::string> ImportMaterialFile(const std::filesystem::path& path);

// Same name, same colour and the same texture bytes with sizes equal within 1e-9 relative (or neither textured);
// finish, maps and credit are not compared. Expects a live material.
[[nodiscard]] bool MaterialMatchesFile(const model::Material& material, const MaterialFile& file);
// The same test on a material's name, colour and texture (null for none) read beforehand.
[[nodiscard]] bool MaterialMatchesFile(std::string_view name, const model::Color& color,
                                       const model::ImageTexture* texture, const MaterialFile& file);

// The record an export writes: name ("Material" for none), colour, finish, texture and maps named by their format
// (image.png, image.jpg, normal.png ...) and the stored credit. Expects a live material.
[[nodiscard]] MaterialFile MaterialFileFromMaterial(const model::Material& material);

// Writes the material as a material file; the file is replaced whole, so a failed export keeps the old one.
[[nodiscard]] std::expected<void, std::string> ExportMaterialFile(const model::Material& material,
                                                                  const std::filesystem::path& path);

// The credit stored with the material, or an empty one when there is none or it doesn't parse. Expects a live
// material.
[[nodiscard]] Credit GetMaterialCredit(const model::Material& material);

}  // namespace materialfile
