// Material files read into the action that adds their material, materials written to files, and credits described.
#include "application/materials/MaterialFileAction.h"

#include "interchange/materialfile/MaterialTransfer.h"

namespace application {

// Converts between material files and the application's own types: a file becomes the action that
// creates its material, a live material is written out, and its credit becomes a display line.
// Reading only builds the action and changes no model, so it needs none and can run apart from it.
CreateMaterialAction MakeCreateMaterialAction(const materialfile::MaterialFile& file) {
  CreateMaterialAction action{
      .name = file.name,
      .color = {file.color[0], file.color[1], file.color[2], file.color[3]},
      .credit = file.credit.IsEmpty() ? std::string() : materialfile::CreditToJsonText(file.credit),
      .metallic = file.metallic,
      .roughness = file.roughness};
  // Without an image the texture stays unset and the material has its color alone.
  if (file.image) {
    action.texture =
        MaterialTexture{.image = file.image->data, .width = file.image->width, .height = file.image->height};
  }
  for (size_t slot = 0; slot < file.maps.size(); ++slot) {
    // Slots keep their index from file to action; an empty slot is left at its default.
    if (file.maps[slot]) action.maps[slot] = file.maps[slot]->data;
  }
  return action;
}

std::expected<CreateMaterialAction, std::string> ReadMaterialFileAction(const std::filesystem::path& path) {
  std::expected<materialfile::MaterialFile, std::string> file = materialfile::ImportMaterialFile(path);
  if (!file) return std::unexpected(std::move(file.error()));
  return MakeCreateMaterialAction(*file);
}

std::expected<void, std::string> ExportMaterialToFile(const model::Material& material,
                                                      const std::filesystem::path& path) {
  // Tested first, so a removed material gives this message and the export is not started.
  if (!material.IsValid()) return std::unexpected("The material was removed before it could be exported.");
  return materialfile::ExportMaterialFile(material, path);
}

std::optional<MaterialCreditLine> DescribeMaterialCredit(const model::Material& material) {
  materialfile::Credit credit = materialfile::GetMaterialCredit(material);
  if (credit.IsEmpty()) return std::nullopt;
  // The text is formatted before the fields below are moved out of the credit; initializers run in
  // order, so it must stay first.
  return MaterialCreditLine{.text = materialfile::FormatCredit(credit),
                            .url = std::move(credit.url),
                            .license = std::move(credit.license),
                            .license_url = std::move(credit.license_url)};
}

}  // namespace application
