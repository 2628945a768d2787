// Importing a model file from the App: the dialog, and a chosen or dropped file sent on to the import.
#include "app/ModelImport.h"

#include <utility>

#include "app/HostContext.h"
#include "app/HostServices.h"
#include "app/HostState.h"
#include "app/PathText.h"
#include "application/imports/ImportFormats.h"
#include "application/session/DocumentSession.h"
#include "gui/ImportFormats.h"

namespace app {

// Brings model files into the session. CompleteModelImport remembers the folder of a chosen file
// and passes the path to ImportModelFile, which looks up the format and either shows the import
// options or starts the import directly.
void RequestModelImport(HostContext& context) {
  if (!context.session.IsDocumentEditable()) return;
  context.services.OpenFileDialog({.kind = gui::FileDialogKind::kImportModel,
                                   .directory = context.state.last_folder,
                                   .title = "Import model",
                                   .filter = gui::ImportDialogFilter()});
}

bool ImportModelFile(HostContext& context, const std::filesystem::path& path) {
  std::optional<application::ImportFormat> format = application::FindImportFormat(path);
  // False means only that no import format matches. An import that fails to start is reported
  // below and still returns true, so CompleteModelImport does not add a second, misleading message
  // about the format.
  if (!format) return false;
  if (format->AsksImportOptions()) {
    context.services.ShowImportOptions(path, std::move(*format));
    return true;
  }
  if (auto started = context.session.ImportFile(path, format->import_options); !started) {
    context.session.ReportError(std::move(started.error().message));
  }
  return true;
}

void CompleteModelImport(HostContext& context, const std::filesystem::path& chosen) {
  RememberFolderOf(context.state, chosen);
  if (!ImportModelFile(context, chosen)) {
    context.session.ReportError("Quarvel can't import " + PathToUtf8(chosen.filename()) + ".");
  }
}

}  // namespace app
