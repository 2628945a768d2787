// The file formats the Import command offers, their lookup by file name and the dialog's filter text.
#include "gui/ImportFormats.h"

#include <algorithm>
#include <utility>

#include "application/ImportFormats.h"
#include "foundation/text/AsciiCase.h"

namespace gui {

std::vector<FileFormat> GetImportFileFormats() {
  std::vector<FileFormat> formats;
  formats.push_back(FileFormat{.id = "skp", .label = "SketchUp", .extensions = {"skp"}});
  for (application::MeshImportFormatFacts& mesh : application::DescribeMeshImportFormats()) {
    // An FBX file's own scale always wins over a unit, so there is nothing to ask.
    const bool asks_units = mesh.offers_units && mesh.id != "fbx";
    formats.push_back(FileFormat{.id = std::move(mesh.id),
                                 .label = std::move(mesh.label),
                                 .extensions = std::move(mesh.extensions),
                                 .asks_units = asks_units,
                                 .asks_up_axis = mesh.offers_up_axis,
                                 .asks_mesh_options = asks_units || mesh.offers_up_axis,
                                 .import_options = mesh.defaults});
  }
  return formats;
}

std::optional<FileFormat> FindImportFormat(const std::filesystem::path& path) {
  std::string extension = AsciiLower(path.filename().extension().string());
  if (extension.empty()) return std::nullopt;
  extension.erase(0, 1);
  for (FileFormat& format : GetImportFileFormats()) {
    if (std::ranges::find(format.extensions, extension) != format.extensions.end()) return std::move(format);
  }
  return std::nullopt;
}

std::string ImportDialogFilter() {
  const std::vector<FileFormat> formats = GetImportFileFormats();
  std::vector<std::string> all;
  for (const FileFormat& format : formats) all.insert(all.end(), format.extensions.begin(), format.extensions.end());
  std::string filter = "Models{" + JoinFileExtensions(all) + "}";
  for (const FileFormat& format : formats)
    filter += "," + format.label + "{" + JoinFileExtensions(format.extensions) + "}";
  return filter;
}

std::string JoinFileExtensions(std::span<const std::string> extensions) {
  std::string joined;
  for (const std::string& extension : extensions) joined += (joined.empty() ? "." : ",.") + extension;
  return joined;
}

}  // namespace gui
