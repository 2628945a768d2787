// Material files as the Materials window uses them: a read file turned into the action that adds its material, a
// material written to a file, and the credit a material carries as the lines the window shows.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "application/actions/SessionAction.h"
#include "application/materials/MaterialValues.h"
#include "interchange/materialfile/MaterialFile.h"

namespace application {

// The name, texture, colour, finish and maps of the record, and its credit as JSON text when it has one; the id,
// category, tags, thumbnail and entry names stay behind.
[[nodiscard]] CreateMaterialAction MakeCreateMaterialAction(const materialfile::MaterialFile& file);

// A .qvmat or .skm file read into the action that adds its material; every failure is a message naming the file.
[[nodiscard]] std::expected<CreateMaterialAction, std::string> ReadMaterialFileAction(
    const std::filesystem::path& path);
// The material written as a .qvmat file; a material removed meanwhile is refused with a message saying so.
[[nodiscard]] std::expected<void, std::string> ExportMaterialToFile(const model::Material& material,
                                                                    const std::filesystem::path& path);

// None when the material carries no credit or it does not parse. Expects a live material.
[[nodiscard]] std::optional<MaterialCreditLine> DescribeMaterialCredit(const model::Material& material);

}  // namespace application
