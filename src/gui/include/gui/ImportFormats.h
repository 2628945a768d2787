// The file formats the Import command reads into the open model: SketchUp models, then the mesh importer's formats
// in its order. Project files are opened, never imported, so they are not among them.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "application/ImportOptions.h"

namespace gui {

struct FileFormat {
  std::string id;  // lower case, such as "stl"
  std::string label;
  std::vector<std::string> extensions;  // lower case, without the dot, in preference order
  bool asks_units = false;
  bool asks_up_axis = false;
  bool asks_mesh_options = false;
  // What an import of this format starts from.
  application::ImportOptions import_options;

  // Whether the Import Options dialog asks before the file is read.
  [[nodiscard]] bool AsksImportOptions() const { return asks_units || asks_up_axis; }
};

// A fresh table, in order.
std::vector<FileFormat> GetImportFileFormats();
// The row of the path's extension (ASCII case ignored); empty for a name without an extension or one no row lists.
std::optional<FileFormat> FindImportFormat(const std::filesystem::path& path);
// "Models{.skp,...},SketchUp{.skp},STL{.stl},...": every extension first, then one entry per format.
std::string ImportDialogFilter();
// ".gltf,.glb"; empty for no extensions.
std::string JoinFileExtensions(std::span<const std::string> extensions);

}  // namespace gui
