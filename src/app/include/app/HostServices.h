// What the App's decisions ask of the interface and the window, so that they can be exercised without either.
#pragma once

#include <filesystem>

#include "application/imports/ImportFormats.h"
#include "gui/FileDialogTypes.h"

namespace app {

class HostServices {
 public:
  virtual ~HostServices() = default;
  // The interface's one file dialog; false, and nothing opens, while another is open or its result waits.
  virtual bool OpenFileDialog(gui::FileDialogRequest request) = 0;
  // The interface's Import Options dialog for a mesh file; accepting it sends the import.
  virtual void ShowImportOptions(std::filesystem::path path, application::ImportFormat format) = 0;
  // The colours of the desktop's theme, for the System interface theme.
  virtual void SetSystemTheme(bool light) = 0;
  // Sends the window a quit request, which takes the road of the user closing it.
  virtual void RequestQuit() = 0;
  // Ends the program after this frame without asking.
  virtual void Quit() = 0;
};

}  // namespace app
