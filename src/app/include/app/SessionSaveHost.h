// The save workflow's effects on the open document, the interface's save dialog and the window.
#pragma once

#include <filesystem>
#include <string>

#include "app/SaveWorkflow.h"

namespace application {
class DocumentSession;
}
namespace recovery {
class RecoveryFiles;
}

namespace app {

class HostServices;
struct HostState;

class SessionSaveHost final : public SaveWorkflow::Host {
 public:
  // `recovery` keeps the copies of unsaved work; null where none are kept.
  SessionSaveHost(application::DocumentSession& session, HostState& state, HostServices& services,
                  recovery::RecoveryFiles* recovery = nullptr)
      : session_(&session), state_(&state), services_(&services), recovery_(recovery) {}

  [[nodiscard]] bool IsDocumentAvailable() const override;
  [[nodiscard]] std::filesystem::path DocumentPath() const override;
  // A saved project's folder becomes the one the next dialog starts in; its recovery copy is no longer needed.
  bool SaveAs(const std::filesystem::path& path) override;
  bool ShowSaveDialog(const std::filesystem::path& default_name) override;
  void ResolvePendingReplacement(bool proceed) override;
  // The user saved or discarded the changes: the recovery copy goes with them, so the next start offers nothing.
  void Quit() override;
  void ReportMessage(std::string message) override;

 private:
  application::DocumentSession* session_;
  HostState* state_;
  HostServices* services_;
  recovery::RecoveryFiles* recovery_;
};

}  // namespace app
