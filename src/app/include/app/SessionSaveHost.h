// The save workflow's effects on the open document, the interface's save dialog and the window.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "app/SaveWorkflow.h"

namespace application {
class DocumentSession;
}

namespace app {

class HostServices;
struct HostState;

class SessionSaveHost final : public SaveWorkflow::Host {
 public:
  // `saved` runs after every successful save; may be empty.
  SessionSaveHost(application::DocumentSession& session, HostState& state, HostServices& services,
                  std::function<void()> saved = {})
      : session_(&session), state_(&state), services_(&services), saved_(std::move(saved)) {}

  [[nodiscard]] bool IsDocumentAvailable() const override;
  [[nodiscard]] std::filesystem::path DocumentPath() const override;
  // A saved project's folder becomes the one the next dialog starts in.
  bool SaveAs(const std::filesystem::path& path) override;
  bool ShowSaveDialog(const std::filesystem::path& default_name) override;
  void ResolvePendingReplacement(bool proceed) override;
  void Quit() override;
  void ReportMessage(std::string message) override;

 private:
  application::DocumentSession* session_;
  HostState* state_;
  HostServices* services_;
  std::function<void()> saved_;
};

}  // namespace app
