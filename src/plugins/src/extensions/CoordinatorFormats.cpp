// Imports and exports through the plugins' file formats: the dialog that asks for the file, the run parked until it
// is answered, and the queue of runs that waits for the document.
#include <algorithm>
#include <string>

#include "application/session/DocumentSession.h"
#include "extensions/OpenModelSerial.h"
#include "foundation/text/AsciiCase.h"
#include "plugins/extensions/PluginCoordinator.h"
#include "plugins/host/PluginHost.h"

namespace extensions {
namespace {

// Plugin code that writes or reads a whole file is allowed longer than routine polling.
constexpr int64_t kFormatRunLimitMs = 60'000;

std::string LowerExtension(const std::filesystem::path& path) {
  const std::u8string text = path.extension().u8string();
  std::string extension = AsciiLower(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  if (extension.starts_with('.')) extension.erase(0, 1);
  return extension;
}

}  // namespace

void PluginCoordinator::RequestFormatDialog(const application::RequestPluginFormatAction& action) {
  RefreshPresentations();
  const PluginFileFormatPresentation* found = nullptr;
  for (const PluginPresentation& presentation : presentations_) {
    if (presentation.id != action.plugin_id) continue;
    for (const PluginFileFormatPresentation& format : presentation.file_formats) {
      if (format.id == action.format_id && format.exports == action.exporting) found = &format;
    }
  }
  if (found == nullptr || found->extensions.empty()) return;

  PluginDialogRequest request{
      .kind = action.exporting ? PluginDialogKind::kExportFile : PluginDialogKind::kImportFile,
      .title = (action.exporting ? "Export " : "Import ") + found->name,
      .filter = BuildFormatFilter(found->name, found->extensions),
  };
  if (action.exporting) {
    std::filesystem::path stem = session_.IsDocumentAvailable() ? session_.GetDocumentPath().stem() : "";
    if (stem.empty()) stem = "Untitled";
    request.default_path = stem;
    request.default_path += "." + found->extensions.front();
  }
  if (!hooks_.show_dialog(std::move(request))) return;
  format_dialog_ = FormatRun{.origin = host_.MakeOrigin(action.plugin_id, detail::OpenModelSerial(session_)),
                             .format_id = action.format_id,
                             .exporting = action.exporting};
}

bool PluginCoordinator::ImportFile(const std::filesystem::path& path) {
  RefreshPresentations();
  const std::string extension = LowerExtension(path);
  if (extension.empty()) return false;
  for (const PluginPresentation& presentation : presentations_) {
    for (const PluginFileFormatPresentation& format : presentation.file_formats) {
      if (format.exports || std::ranges::find(format.extensions, extension) == format.extensions.end()) continue;
      format_runs_.push_back({.origin = host_.MakeOrigin(presentation.id, detail::OpenModelSerial(session_)),
                              .format_id = format.id,
                              .exporting = false,
                              .file = path});
      return true;
    }
  }
  return false;
}

void PluginCoordinator::RunFormatQueue() {
  if (format_runs_.empty()) return;
  while (!format_runs_.empty()) {
    const FormatRun& head = format_runs_.front();
    const std::unique_ptr<RunScope> scope = MakeScope(kFormatRunLimitMs);
    const scripting::RunResult result =
        host_.RunFileFormat(session_, head.origin, head.format_id, head.exporting, head.file, scope->Options());
    // The document was out of reach: the run waits for a later frame.
    if (!result && result.error().kind == scripting::ScriptError::kDocumentTaskFailed) break;
    // Failures are the host's to report: it has told the user about those that matter.
    format_runs_.pop_front();
  }
  dirty_ = true;
}

}  // namespace extensions
