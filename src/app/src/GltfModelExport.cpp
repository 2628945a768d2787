// Exporting the model as glTF: asking for a file name and writing the file.
#include "app/GltfModelExport.h"

#include <utility>

#include "app/HostContext.h"
#include "app/HostServices.h"
#include "app/HostState.h"
#include "app/ImageExport.h"
#include "application/session/DocumentSession.h"
#include "interchange/GltfExport.h"

namespace app {

// Exports in two steps joined by the file dialog: the request proposes a name, and the completion
// writes to the chosen path. No settings are kept in between, so the model written is the one the
// session holds when the dialog is answered.
void RequestGltfExport(HostContext& context) {
  if (!context.session.IsDocumentEditable()) return;
  context.services.OpenFileDialog({.kind = gui::FileDialogKind::kExportGltf,
                                   .directory = context.state.last_folder,
                                   .defaultName = DefaultExportName(context.session.GetDocumentPath(), ".glb")});
}

void CompleteGltfExport(HostContext& context, const std::filesystem::path& chosen) {
  // Comes before the write, so the folder is remembered even when writing fails.
  RememberFolderOf(context.state, chosen);
  auto written = interchange::WriteGltfExport(context.session.GetModel(), chosen);
  if (!written) context.session.ReportError(std::move(written.error()));
}

}  // namespace app
