// The file formats the Import command reads into the open model, as plain values: SketchUp models, then the mesh
// importer's formats in its order, each with what the Import Options dialog asks and the options an import starts
// from. Project files are opened, never imported, so they are not among them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "application/imports/ImportOptions.h"

namespace application {

struct ImportFormat {
  std::string id;  // lower case, such as "stl"
  std::string label;
  std::vector<std::string> extensions;  // lower case, without the dot, in preference order
  bool asks_units = false;
  bool asks_up_axis = false;
  bool asks_mesh_options = false;
  // What an import of this format starts from.
  ImportOptions import_options;

  // Whether the Import Options dialog asks before the file is read.
  [[nodiscard]] bool AsksImportOptions() const { return asks_units || asks_up_axis; }
};

// A fresh table, in order.
[[nodiscard]] std::vector<ImportFormat> ImportFormats();
// The row of the path's extension (ASCII case ignored); empty for a name without an extension or one no row lists.
[[nodiscard]] std::optional<ImportFormat> FindImportFormat(const std::filesystem::path& path);

}  // namespace application
