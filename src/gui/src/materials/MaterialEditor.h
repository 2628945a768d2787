// The editor under the Materials window's list: the paint material's name, colour or tint, texture and the size of
// one repeat, opacity, finish and maps. Every change is an action for the session; images load in the background.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "application/actions/Action.h"
#include "application/materials/MaterialValues.h"
#include "foundation/parallel/BackgroundTask.h"
#include "gui/FileDialogTypes.h"
#include "materials/EditorRules.h"
#include "materials/ImageLoading.h"
#include "materials/ImagePreviews.h"

namespace application {
struct PresentationState;
}

namespace gui {

class FileDialogs;

class ImMaterialEditor {
 public:
  using LoadedImage = detail::LoadedImage;

  explicit ImMaterialEditor(ImagePreviews& previews);
  ~ImMaterialEditor();
  ImMaterialEditor(const ImMaterialEditor&) = delete;
  ImMaterialEditor& operator=(const ImMaterialEditor&) = delete;

  // Every frame, drawn or not: closes a picker whose material is no longer painted with and takes a finished load.
  void Update(const application::PresentationState& presentation, std::vector<application::Action>& actions);
  // The material is the presentation's paint material.
  void Draw(const application::PresentationState& presentation, const application::MaterialValues& material,
            bool pbr_shading, FileDialogs& dialogs, std::vector<application::Action>& actions);
  // Only image choices concern the editor; other kinds are ignored.
  void HandleFileDialogResult(const FileDialogResult& result);
  // "Show PBR" was pressed since the last call.
  bool TakeShowPbrRequest();

  [[nodiscard]] const std::string& Status() const { return status_; }
  [[nodiscard]] bool StatusIsError() const { return status_is_error_; }
  [[nodiscard]] bool IsLoading() const { return pending_load_ && pending_load_->task.has_value(); }
  // The map's preview once decoded; kept while the map is drawn every draw.
  [[nodiscard]] const ImagePreview* GetMapPreview(const application::MaterialImage& map);

 private:
  using LoadTask = parallel::BackgroundTask<std::expected<LoadedImage, std::string>>;
  struct PendingLoad {
    application::MaterialId material;
    detail::ImageSlot slot;
    uint64_t model_serial = 0;
    std::string file_name;
    std::optional<LoadTask> task;
  };
  struct MapPreview {
    application::MaterialImage map;
    std::optional<parallel::BackgroundTask<std::expected<DecodedPreview, image::DecodeError>>> task;
    std::optional<ImagePreview> preview;
    bool used = false;
  };
  // The column widths both tables share.
  struct Columns {
    float label = 0;
    float image = 0;
  };

  void DrawNameAndColor(const application::MaterialValues& material, const Columns& columns,
                        const application::PresentationState& presentation, FileDialogs& dialogs,
                        std::vector<application::Action>& actions);
  void DrawColorPicker(const application::MaterialValues& material, std::vector<application::Action>& actions);
  void DrawProperties(const application::PresentationState& presentation, const application::MaterialValues& material,
                      const Columns& columns, FileDialogs& dialogs, std::vector<application::Action>& actions);
  void DrawRepeatSize(const application::PresentationState& presentation, const application::MaterialValues& material,
                      std::vector<application::Action>& actions);
  void DrawFinishValue(const application::MaterialValues& material, model::MaterialMapKind kind,
                       std::vector<application::Action>& actions);
  void DrawFinishPresets(const application::MaterialValues& material, std::vector<application::Action>& actions);
  void DrawStatus();
  void DrawSlot(const application::PresentationState& presentation, const application::MaterialValues& material,
                detail::ImageSlot slot, FileDialogs& dialogs, std::vector<application::Action>& actions);
  void ChooseImage(const application::PresentationState& presentation, const application::MaterialValues& material,
                   detail::ImageSlot slot, FileDialogs& dialogs);
  void FinishLoad(const application::PresentationState& presentation, PendingLoad load,
                  std::expected<LoadedImage, std::string> result, std::vector<application::Action>& actions);
  void DropUnusedMapPreviews();
  // Applies the grouping rule to a value control's change, or its lack.
  bool NoteContinuous(bool changed, uint32_t control, bool held);

  ImagePreviews* previews_;
  std::optional<application::MaterialId> picker_material_;
  bool active_at_last_end_ = false;
  std::unordered_map<const std::vector<uint8_t>*, MapPreview> map_previews_;
  std::shared_ptr<const model::ImageTexture> measured_texture_;
  std::optional<std::array<int32_t, 2>> measured_pixels_;
  bool keep_proportions_ = false;
  bool keep_proportions_decided_ = false;
  std::optional<PendingLoad> pending_load_;
  bool awaiting_dialog_ = false;
  detail::ContinuousEdit continuous_;
  // The name being typed, for an edit that ends by a click elsewhere.
  std::string name_draft_;
  bool show_pbr_request_ = false;
  bool pbr_shading_ = false;
  std::string status_;
  bool status_is_error_ = false;
};

namespace detail {

// A property row's label in the muted text colour, aligned with the field beside it.
void LabelCell(const char* text);

}  // namespace detail

}  // namespace gui
