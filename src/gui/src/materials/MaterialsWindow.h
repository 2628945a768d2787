// The Materials panel: the model's materials and the library in two tabs over the editor of the paint material.
// It opens by itself when the Paint tool starts or a material is picked, asks for material files to import and
// export, and hands every change and every file to the program as an action.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/actions/Action.h"
#include "application/materials/PaintWatch.h"
#include "gui/FileDialogTypes.h"
#include "gui/MenuEntry.h"
#include "materials/ImagePreviews.h"
#include "materials/MaterialEditor.h"
#include "materials/MaterialLibraryTab.h"
#include "materials/MaterialsRules.h"

namespace application {
class MaterialLibrary;
struct PresentationState;
}  // namespace application

namespace gui {

class FileDialogs;

inline constexpr char kMaterialsTitle[] = "\xEE\x80\x83  Materials###Materials";

class ImMaterials {
 public:
  explicit ImMaterials(TextureUploader* uploader);
  ImMaterials(const ImMaterials&) = delete;
  ImMaterials& operator=(const ImMaterials&) = delete;

  static MenuEntry GetMenuEntry(bool& open);
  // Every frame, before the panels are laid out, open or not: opens the panel when painting asks for it, keeps the
  // previews and the editor's loads current, and sends a chosen material file. True when the panel should come to
  // the front.
  bool Update(const application::PresentationState& presentation, bool& open,
              std::vector<application::Action>& actions);
  // The panel's content, inside its tab.
  void DrawContent(const application::PresentationState& presentation, FileDialogs& dialogs,
                   std::vector<application::Action>& actions);
  // Import and export choices are the window's, sent on the next Update; image choices go on to the editor.
  void HandleFileDialogResult(const FileDialogResult& result);
  // The library must outlive the window.
  void SetLibrary(application::MaterialLibrary* library) { library_.SetLibrary(library); }
  // Whether the view shades physically based, for the editor's hint.
  void SetPbrShading(bool on) { pbr_shading_ = on; }
  bool TakeShowPbrRequest() { return editor_.TakeShowPbrRequest(); }

 private:
  void DrawActions(const application::PresentationState& presentation, FileDialogs& dialogs,
                   std::vector<application::Action>& actions);
  void DrawOverview(const application::PresentationState& presentation, FileDialogs& dialogs,
                    std::vector<application::Action>& actions);
  void DrawDivider(float list_height, float available);
  void DrawEditorArea(const application::PresentationState& presentation, FileDialogs& dialogs,
                      std::vector<application::Action>& actions);
  void RequestExport(const application::MaterialPresentation& row, FileDialogs& dialogs);

  ImagePreviews previews_;
  ImMaterialEditor editor_;
  bool pbr_shading_ = false;
  ImMaterialLibrary library_;
  application::PaintWatch paint_watch_;
  bool select_model_tab_ = false;
  bool scroll_to_paint_material_ = false;
  float list_fraction_ = 0.5f;
  uint64_t import_model_serial_ = 0;
  bool import_dialog_open_ = false;
  std::optional<application::MaterialId> pending_export_;
  // A chosen import or export, sent with the next Update's actions.
  std::optional<application::Action> file_action_;
};

}  // namespace gui
