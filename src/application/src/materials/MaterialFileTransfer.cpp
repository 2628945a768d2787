// Importing and exporting material files for the Materials window, with the status line it shows.
#include "application/materials/MaterialFileTransfer.h"

#include <utility>

#include "application/materials/MaterialFileAction.h"
#include "application/presentation/PresentationText.h"
#include "model/Model.h"

namespace application {

// Runs one material import at a time in the background, exports at once, and keeps the status line
// for both. Import starts the task and TakeImported is then polled until it hands over the action,
// while Present shows the progress and the latest message. The status changes only here, so an old
// message stays until the next outcome replaces it.
void MaterialFileTransfer::SetStatus(std::string text, bool error) {
  status_ = std::move(text);
  status_is_error_ = error;
}

void MaterialFileTransfer::Import(const std::filesystem::path& path, uint64_t model_serial) {
  import_name_ = FileNameUtf8(path);
  import_model_serial_ = model_serial;
  // The earlier task goes first, so its result can never be taken under the new name and serial.
  import_task_.reset();
  // The path is captured by value because the task outlives this call.
  import_task_ = ImportTask::Start([path] { return ReadMaterialFileAction(path); });
  if (!import_task_) SetStatus(parallel::kBackgroundTaskFailed, true);
}

std::optional<CreateMaterialAction> MaterialFileTransfer::TakeImported(uint64_t model_serial) {
  if (!import_task_) return std::nullopt;
  std::optional<std::expected<CreateMaterialAction, std::string>> result = import_task_->TakeResult();
  // Still running: the task is kept and the next call asks again.
  if (!result) return std::nullopt;
  import_task_.reset();
  if (!*result) {
    SetStatus(std::move(result->error()), true);
    return std::nullopt;
  }
  // A file read for one model must not be added to another, so a serial that differs from the one
  // at the start discards the action.
  if (model_serial != import_model_serial_) {
    SetStatus("The model changed before " + import_name_ + " was imported.", true);
    return std::nullopt;
  }
  SetStatus("Imported " + import_name_ + ".", false);
  return std::move(**result);
}

void MaterialFileTransfer::Export(const model::Model* model, const MaterialId& material,
                                  const std::filesystem::path& path) {
  // A null model is treated like a removed material.
  const std::optional<model::Material> live = model != nullptr ? FindMaterial(*model, material) : std::nullopt;
  if (!live) {
    SetStatus("The material was removed before it could be exported.", true);
    return;
  }
  if (const std::expected<void, std::string> written = ExportMaterialToFile(*live, path); !written) {
    SetStatus(written.error(), true);
  } else {
    SetStatus("Exported " + FileNameUtf8(path) + ".", false);
  }
}

// The name outlives its import, so it is meaningful only while importing is true.
MaterialFilePresentation MaterialFileTransfer::Present() const {
  return {.status = status_,
          .status_is_error = status_is_error_,
          .importing = import_task_.has_value(),
          .importing_name = import_name_};
}

}  // namespace application
