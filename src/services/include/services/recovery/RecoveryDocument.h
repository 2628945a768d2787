// What the recovery keeper reads of the open document and asks of it; the program's document session stands
// behind it.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "services/recovery/WriteScheduler.h"

namespace recovery {

struct EncodeFailure {
  // The document cannot be reached now (a load or a task under way); a later try may succeed.
  bool unavailable = false;
  std::string message;
};

class RecoveryDocument {
 public:
  virtual ~RecoveryDocument() = default;

  // The open model's serial and history position; a document must be open.
  [[nodiscard]] virtual DocumentIdentity Identity() = 0;
  // A load or an import runs.
  [[nodiscard]] virtual bool IsBusy() const = 0;
  [[nodiscard]] virtual bool HasUnsavedChanges() const = 0;
  // An open waits behind unsaved changes.
  [[nodiscard]] virtual bool HasPendingReplacement() const = 0;
  [[nodiscard]] virtual std::filesystem::path DocumentPath() const = 0;
  // The project bytes of the open model.
  [[nodiscard]] virtual std::expected<std::vector<uint8_t>, EncodeFailure> EncodeProject() = 0;
  // Loads a recovery file as a modified document that carries `document_path`.
  virtual std::expected<void, std::string> OpenRecovered(const std::filesystem::path& file,
                                                         const std::filesystem::path& document_path) = 0;
  // Tells the user, as the status line does.
  virtual void ReportError(std::string message) = 0;
};

}  // namespace recovery
