#include "app/FileDrop.h"

#include <filesystem>

#include "app/FileDialogCompletion.h"
#include "app/HostContext.h"
#include "app/SaveWorkflow.h"
#include "application/DocumentSession.h"

namespace app {
namespace {

bool IsModelFile(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == ".qrvl" || extension == ".skp";
}

}  // namespace

void HandleFileDrop(HostContext& context, const std::vector<std::string>& paths) {
  if (context.save_workflow.IsBusy()) return;
  if (paths.size() != 1) {
    context.session.ReportError("Drop one file at a time.");
    return;
  }
  const std::filesystem::path path(paths.front());
  if (IsModelFile(path)) {
    OpenModelFile(context, path);
  } else {
    // Nothing in this build imports other formats.
    context.session.ReportError("Choose a .skp or .qrvl file, or a file Quarvel or a plugin imports.");
  }
}

}  // namespace app
