// The Import Options dialog: how a mesh file that carries no units or axes is read. The options chosen for a
// format are offered again for the next file of that format in this run.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "application/actions/Action.h"
#include "application/imports/ImportFormats.h"
#include "application/imports/ImportOptions.h"

namespace gui::detail {

class ImportOptionsDialog {
 public:
  void Open(std::filesystem::path path, application::ImportFormat format);
  void Draw(std::vector<application::Action>& actions);
  [[nodiscard]] bool IsOpen() const { return open_ || open_requested_; }

  application::ImportOptions options;
  // Accepting remembers the options for the format and sends the import.
  void Accept(std::vector<application::Action>& actions);

 private:
  bool open_ = false;
  bool open_requested_ = false;
  std::filesystem::path path_;
  application::ImportFormat format_;
  std::map<std::string, application::ImportOptions> remembered_;
};

}  // namespace gui::detail
