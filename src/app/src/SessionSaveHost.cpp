// Carrying out the save workflow's effects on the document, the save dialog and the window.
#include "app/SessionSaveHost.h"

#include <utility>

#include "app/HostServices.h"
#include "app/HostState.h"
#include "application/session/DocumentSession.h"
#include "services/recovery/RecoveryFiles.h"

namespace app {

// Carries out what the save workflow decides, by passing it to the session, the host services and,
// when present, recovery. Session failures are reported through the session itself, so callers get
// at most a bool.
bool SessionSaveHost::IsDocumentAvailable() const {
  return session_->IsDocumentAvailable();
}

std::filesystem::path SessionSaveHost::DocumentPath() const {
  return session_->GetDocumentPath();
}

bool SessionSaveHost::SaveAs(const std::filesystem::path& path) {
  auto saved = session_->SaveAs(path);
  if (!saved) {
    // A failed save returns before the folder and recovery steps, so recovery is not told of a
    // save that did not happen.
    session_->ReportError(std::move(saved.error().message));
    return false;
  }
  RememberFolderOf(*state_, path);
  if (recovery_ != nullptr) recovery_->OnSaved();
  return true;
}

bool SessionSaveHost::ShowSaveDialog(const std::filesystem::path& default_name) {
  return services_->OpenFileDialog(
      {.kind = gui::FileDialogKind::kSaveProject, .directory = state_->last_folder, .defaultName = default_name});
}

void SessionSaveHost::ResolvePendingReplacement(bool proceed) {
  auto resolved = session_->ResolvePendingReplacement(proceed);
  // A failure is reported only when the replacement was meant to go ahead; with proceed false the
  // result is dropped.
  if (proceed && !resolved) session_->ReportError(std::move(resolved.error().message));
}

void SessionSaveHost::Quit() {
  // The current recovery data is discarded before the quit request goes out. The pointer may be
  // null, in which case quitting goes on without this step.
  if (recovery_ != nullptr) recovery_->DiscardCurrent();
  services_->Quit();
}

void SessionSaveHost::ReportMessage(std::string message) {
  session_->ReportError(std::move(message));
}

}  // namespace app
