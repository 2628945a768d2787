// The open document as the recovery keeper sees it, read from and loaded through the document session.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "services/recovery/RecoveryDocument.h"

namespace application {
class DocumentSession;
}

namespace app {

// Stores only a pointer to the session, so it keeps no copy of the document that could fall out of
// step with it.
class SessionRecoveryDocument final : public recovery::RecoveryDocument {
 public:
  explicit SessionRecoveryDocument(application::DocumentSession& session) : session_(&session) {}

  [[nodiscard]] recovery::DocumentIdentity Identity() override;
  [[nodiscard]] bool IsBusy() const override;
  [[nodiscard]] bool HasUnsavedChanges() const override;
  [[nodiscard]] bool HasPendingReplacement() const override;
  [[nodiscard]] std::filesystem::path DocumentPath() const override;
  [[nodiscard]] std::expected<std::vector<uint8_t>, recovery::EncodeFailure> EncodeProject() override;
  // Both parameters are paths, so swapping them still compiles: the file to load comes first, the
  // document's own path second.
  std::expected<void, std::string> OpenRecovered(const std::filesystem::path& file,
                                                 const std::filesystem::path& document_path) override;
  void ReportError(std::string message) override;

 private:
  // Not owned: it points at the constructor's argument, so the session has to outlive this
  // adapter.
  application::DocumentSession* session_;
};

}  // namespace app
