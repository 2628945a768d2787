// Describing the mesh importer's formats as plain values, each with its default import options.
#include "application/ImportFormats.h"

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

std::vector<MeshImportFormatFacts> DescribeMeshImportFormats() {
  std::vector<MeshImportFormatFacts> formats;
  for (const interchange::MeshImportFormat& mesh : interchange::MeshImportFormats()) {
    formats.push_back({.id = std::string(mesh.id),
                       .label = std::string(mesh.label),
                       .extensions = {mesh.extensions.begin(), mesh.extensions.end()},
                       .offers_units = mesh.offers_units,
                       .offers_up_axis = mesh.offers_up_axis,
                       .defaults = DefaultImportOptions(mesh)});
  }
  return formats;
}

}  // namespace application
