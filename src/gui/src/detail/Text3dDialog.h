// The "3D Text" dialog: the wording, font, height, depth and orientation of a new text to place, or of an existing
// text whose every copy is rebuilt. While its input is usable the 3D view previews the lettering, a new text beside
// the dialog. The settings of the last text entered stay for the next new one.
#pragma once

#include <imgui.h>

#include <optional>
#include <vector>

#include "application/actions/Action.h"
#include "application/presentation/Text3dEdit.h"
#include "application/text3d/DialogPreview.h"
#include "foundation/units/UnitSettings.h"

namespace gui::detail {

inline constexpr char kText3dTitle[] = "3D Text";

// Whether the lettering can be built: some visible wording and a font that is listed and readable.
[[nodiscard]] bool CanBuild3dText(const application::Text3dParameters& options);

class Text3dDialog {
 public:
  void OpenNew();
  // `no_saved_settings`: an older text whose wording and size the user enters once.
  void OpenEdit(const application::Text3dEdit& edit, bool no_saved_settings);
  // The dialog's top-left corner goes 16 pixels right of and below the anchor when it opens.
  void Draw(const units::UnitSettings& units, std::vector<application::Action>& actions, ImVec2 anchor);
  // The lettering to preview; a new text is centred in the larger free part of the view (`view_min`, `view_max`,
  // screen pixels) right of or below the dialog, given in the view's pixels (`pixel_scale` per screen pixel).
  [[nodiscard]] std::optional<application::DialogPreview> Preview(ImVec2 view_min, ImVec2 view_max,
                                                                  float pixel_scale) const;
  [[nodiscard]] bool IsOpen() const { return open_; }
  [[nodiscard]] const application::Text3dParameters& Options() const { return options_; }

 private:
  void DrawNotes() const;
  void DrawFields(const units::UnitSettings& units);

  bool open_ = false;
  bool open_requested_ = false;
  application::Text3dParameters options_{.text = "Text", .height = 0.5, .depth = 0.1, .upright = true, .font = ""};
  std::optional<model::ComponentDefinition> target_;
  bool no_saved_settings_ = false;
  bool can_apply_ = false;
  ImVec2 dialog_min_{};
  ImVec2 dialog_max_{};
};

}  // namespace gui::detail
