// The file formats the Import command offers, from the mesh importer's table, and their lookup by file name.
#include "application/imports/ImportFormats.h"

#include <algorithm>
#include <utility>

#include "foundation/text/AsciiCase.h"
#include "interchange/MeshImport.h"

namespace application {
namespace {

// What an import of the mesh format starts from, as the Import Options dialog first shows it.
ImportOptions DefaultImportOptions(const interchange::MeshImportFormat& format) {
  const interchange::MeshImportOptions defaults = interchange::DefaultMeshImportOptions(format);
  return {.units = defaults.units,
          .up_axis = defaults.up_axis,
          .merge_coplanar_faces = defaults.merge_coplanar_faces,
          .soften_angle = defaults.soften_angle};
}

}  // namespace

std::vector<ImportFormat> ImportFormats() {
  std::vector<ImportFormat> formats;
  formats.push_back(ImportFormat{.id = "skp", .label = "SketchUp", .extensions = {"skp"}});
  for (const interchange::MeshImportFormat& mesh : interchange::MeshImportFormats()) {
    // An FBX file's own scale always wins over a unit, so there is nothing to ask.
    const bool asks_units = mesh.offers_units && mesh.id != "fbx";
    formats.push_back(ImportFormat{.id = std::string(mesh.id),
                                   .label = std::string(mesh.label),
                                   .extensions = {mesh.extensions.begin(), mesh.extensions.end()},
                                   .asks_units = asks_units,
                                   .asks_up_axis = mesh.offers_up_axis,
                                   .asks_mesh_options = asks_units || mesh.offers_up_axis,
                                   .import_options = DefaultImportOptions(mesh)});
  }
  return formats;
}

std::optional<ImportFormat> FindImportFormat(const std::filesystem::path& path) {
  std::string extension = AsciiLower(path.filename().extension().string());
  if (extension.empty()) return std::nullopt;
  extension.erase(0, 1);
  for (ImportFormat& format : ImportFormats()) {
    if (std::ranges::find(format.extensions, extension) != format.extensions.end()) return std::move(format);
  }
  return std::nullopt;
}

}  // namespace application
