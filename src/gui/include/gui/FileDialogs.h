// The program's one in-window file dialog: a request becomes a titled, filtered file browser in a modal popup that
// asks before replacing a file, remembers the last folder, size, bookmarks and view modes, and ends in a result
// that whoever asked takes.
#pragma once

#include <memory>
#include <optional>

#include "gui/FileDialogTypes.h"

namespace gui {

class TextureUploader;

class FileDialogs {
 public:
  // The uploader makes thumbnail textures; without one the Thumbnails view shows icons only.
  explicit FileDialogs(TextureUploader* uploader = nullptr);
  ~FileDialogs();
  FileDialogs(const FileDialogs&) = delete;
  FileDialogs& operator=(const FileDialogs&) = delete;

  // Adds the dialog's section to the interface state file; call before the file is read.
  void RegisterSettingsHandler();
  // False, and the request is dropped, while a dialog is open or a result waits to be taken.
  bool Open(FileDialogRequest request);
  // Draws the open dialog, if any; call once per frame after every other window.
  void Draw();
  [[nodiscard]] bool IsOpen() const;
  [[nodiscard]] std::optional<FileDialogKind> PeekResultKind() const;
  std::optional<FileDialogResult> TakeResult();
  void Reset();

 private:
  struct Data;
  std::unique_ptr<Data> data_;
};

}  // namespace gui
