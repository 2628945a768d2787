// The Materials panel: the model's materials and the library in two tabs over the editor of the paint material.
// It opens by itself when the Paint tool starts or a material is picked, imports and exports material files, and
// hands every change to the session as an action.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/Action.h"
#include "application/PaintWatch.h"
#include "gui/BackgroundTask.h"
#include "gui/FileDialogTypes.h"
#include "gui/MenuEntry.h"
#include "materials/ImagePreviews.h"
#include "materials/MaterialEditor.h"
#include "materials/MaterialLibraryTab.h"
#include "materials/MaterialsRules.h"

namespace application {
struct PresentationState;
}
namespace materiallibrary {
class Library;
}

namespace gui {

class FileDialogs;

inline constexpr char kMaterialsTitle[] = "\xEE\x80\x83  Materials###Materials";

class ImMaterials {
 public:
  explicit ImMaterials(TextureUploader* uploader);
  ImMaterials(const ImMaterials&) = delete;
  ImMaterials& operator=(const ImMaterials&) = delete;

  static MenuEntry GetMenuEntry(bool& open);
  // Every frame, before the panels are laid out, open or not: opens the panel when painting asks for it, and keeps
  // the previews and the editor's loads current. True when the panel should come to the front.
  bool Update(const application::PresentationState& presentation, bool& open,
              std::vector<application::Action>& actions);
  // The panel's content, inside its tab.
  void DrawContent(const application::PresentationState& presentation, FileDialogs& dialogs,
                   std::vector<application::Action>& actions);
  // Import and export results are the window's; image choices go on to the editor.
  void HandleFileDialogResult(const FileDialogResult& result);
  void SetLibrary(std::unique_ptr<materiallibrary::Library> library);
  // Whether the view shades physically based, for the editor's hint.
  void SetPbrShading(bool on) { pbr_shading_ = on; }
  bool TakeShowPbrRequest() { return editor_.TakeShowPbrRequest(); }

  [[nodiscard]] const std::string& Status() const { return status_; }
  [[nodiscard]] bool StatusIsError() const { return status_is_error_; }
  [[nodiscard]] bool IsImporting() const { return import_task_.has_value(); }

 private:
  using ImportTask = BackgroundTask<std::expected<application::CreateMaterialAction, std::string>>;

  void PollImport(const application::PresentationState& presentation, std::vector<application::Action>& actions);
  void DrawActions(const application::PresentationState& presentation, FileDialogs& dialogs,
                   std::vector<application::Action>& actions);
  void DrawOverview(const application::PresentationState& presentation, FileDialogs& dialogs,
                    std::vector<application::Action>& actions);
  void DrawDivider(float list_height, float available);
  void DrawEditorArea(const application::PresentationState& presentation, FileDialogs& dialogs,
                      std::vector<application::Action>& actions);
  void RequestExport(const model::Material& material, FileDialogs& dialogs);
  void SetStatus(std::string text, bool error);

  ImagePreviews previews_;
  ImMaterialEditor editor_;
  bool pbr_shading_ = false;
  ImMaterialLibrary library_;
  application::PaintWatch paint_watch_;
  bool select_model_tab_ = false;
  bool scroll_to_paint_material_ = false;
  float list_fraction_ = 0.5f;
  std::optional<ImportTask> import_task_;
  std::string import_name_;
  uint64_t import_model_serial_ = 0;
  bool import_dialog_open_ = false;
  std::optional<model::Material> pending_export_;
  std::string status_;
  bool status_is_error_ = false;
};

}  // namespace gui
