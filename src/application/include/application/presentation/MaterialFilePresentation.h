// The Materials window's last material file import or export, carried out by the program.
#pragma once

#include <string>

namespace application {

struct MaterialFilePresentation {
  std::string status;
  bool status_is_error = false;
  bool importing = false;
  // The file the import reads.
  std::string importing_name;
};

}  // namespace application
