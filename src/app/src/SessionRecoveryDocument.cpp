// The recovery keeper's view of the open document, answered by the document session.
#include "app/SessionRecoveryDocument.h"

#include <utility>

#include "application/session/DocumentSession.h"
#include "model/Model.h"

namespace app {

// Lets recovery work against the open document without knowing the session: each call goes
// straight to the session, and nothing is cached here. The identity pairs the model's serial with
// its history position, so either one changing gives a different identity. Session errors are
// narrowed on the way out, to a flag and a message when encoding and to the message alone when
// opening a recovered file.
recovery::DocumentIdentity SessionRecoveryDocument::Identity() {
  const model::Model& model = session_->GetModel();
  return {model.GetSerial(), model.GetHistoryPosition()};
}

bool SessionRecoveryDocument::IsBusy() const {
  return session_->IsBusy();
}

bool SessionRecoveryDocument::HasUnsavedChanges() const {
  return session_->HasUnsavedChanges();
}

bool SessionRecoveryDocument::HasPendingReplacement() const {
  return session_->HasPendingReplacement();
}

std::filesystem::path SessionRecoveryDocument::DocumentPath() const {
  return session_->GetDocumentPath();
}

std::expected<std::vector<uint8_t>, recovery::EncodeFailure> SessionRecoveryDocument::EncodeProject() {
  auto bytes = session_->EncodeProject();
  if (!bytes) {
    // Only kUnavailable survives as a distinction; every other error code becomes unavailable =
    // false with its message.
    return std::unexpected(
        recovery::EncodeFailure{.unavailable = bytes.error().code == document::DocumentError::kUnavailable,
                                .message = std::move(bytes.error().message)});
  }
  // Dereferencing the named result gives an lvalue, so without the move the whole encoded project
  // would be copied.
  return std::move(*bytes);
}

std::expected<void, std::string> SessionRecoveryDocument::OpenRecovered(const std::filesystem::path& file,
                                                                        const std::filesystem::path& document_path) {
  if (document::TaskResult opened = session_->OpenRecoveredDocument(file, document_path); !opened) {
    return std::unexpected(std::move(opened.error().message));
  }
  return {};
}

void SessionRecoveryDocument::ReportError(std::string message) {
  session_->ReportError(std::move(message));
}

}  // namespace app
