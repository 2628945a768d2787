// The Materials window's material files, carried out for it: an import reads its .qvmat or .skm file on a thread
// of its own and hands back the material to add once read, while the model it was asked for is still open; an
// export writes the material at once. The window shows the outcome of the last one as a status line.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "application/actions/SessionAction.h"
#include "application/materials/MaterialId.h"
#include "application/presentation/PresentationState.h"
#include "foundation/parallel/BackgroundTask.h"

namespace model {
class Model;
}  // namespace model

namespace application {

class MaterialFileTransfer {
 public:
  // Starts reading the file, dropping an import still running; `model_serial` is the model the material is for.
  void Import(const std::filesystem::path& path, uint64_t model_serial);
  // Once a frame: the finished import as the action that adds its material, when `model_serial` (the open model's,
  // 0 for none) is still the one it was asked for.
  [[nodiscard]] std::optional<CreateMaterialAction> TakeImported(uint64_t model_serial);
  // `model` is the open model, null while none is open.
  void Export(const model::Model* model, const MaterialId& material, const std::filesystem::path& path);

  [[nodiscard]] MaterialFilePresentation Present() const;
  [[nodiscard]] bool IsImporting() const { return import_task_.has_value(); }

 private:
  using ImportTask = parallel::BackgroundTask<std::expected<CreateMaterialAction, std::string>>;

  void SetStatus(std::string text, bool error);

  std::optional<ImportTask> import_task_;
  std::string import_name_;
  uint64_t import_model_serial_ = 0;
  std::string status_;
  bool status_is_error_ = false;
};

}  // namespace application
