// Requests that the program itself carries out after the frame, rather than the open document: file dialogs, saving
// and quitting.
#pragma once

namespace application {

// Asks for a model file to open, once the open document may be replaced.
struct RequestOpenAction {};
struct RequestSaveAction {
  // Ask for a new file name even when the project already has one.
  bool save_as = false;
};
// Asks for a file to import into the open document.
struct RequestImportAction {};
// Asks for a glTF or GLB file and exports the model to it.
struct RequestExportGltfAction {};
// Ends the program the normal way, so unsaved changes are asked about first.
struct ExitAction {};

}  // namespace application
