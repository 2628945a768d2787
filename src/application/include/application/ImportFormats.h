// The mesh formats the importer reads, in its order, as plain values for the Import command's choices and questions.
#pragma once

#include <string>
#include <vector>

#include "application/ImportOptions.h"

namespace application {

struct MeshImportFormatFacts {
  std::string id;  // lower case, such as "stl"
  std::string label;
  std::vector<std::string> extensions;  // lower case, without the dot, in preference order
  bool offers_units = false;
  bool offers_up_axis = false;
  // What an import of this format starts from.
  ImportOptions defaults;
};

[[nodiscard]] std::vector<MeshImportFormatFacts> DescribeMeshImportFormats();

}  // namespace application
