#include "detail/FrameDialogs.h"

#include "gui/Theme.h"

namespace gui::detail {
namespace {

// Only the previews these dialogs make are compared; lettering belongs to the 3D text window.
bool SamePreview(const std::optional<application::DialogPreview>& a,
                 const std::optional<application::DialogPreview>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (a->index() != b->index()) return false;
  if (const auto* divide = std::get_if<application::DividePreview>(&*a)) {
    return *divide == std::get<application::DividePreview>(*b);
  }
  return std::holds_alternative<application::SelectionBoxPreview>(*a);
}

}  // namespace

bool FrameDialogs::HandleRequest(MenuRequest request, int32_t frame_width, int32_t frame_height, int32_t max_side) {
  switch (request) {
    case MenuRequest::kDivide:
      divide.Request();
      return true;
    case MenuRequest::kExportImage:
      export_image.Open(frame_width, frame_height, max_side);
      return true;
    case MenuRequest::kExportAnimation:
      export_animation.Open(frame_width, frame_height);
      return true;
    default:
      return false;
  }
}

void FrameDialogs::Draw(const application::PresentationState& presentation, std::vector<application::Action>& actions,
                        ImVec2 anchor) {
  create_component.Draw(presentation, actions, anchor);
  divide.Draw(presentation, actions, anchor);
  export_image.Draw(actions);
  export_animation.Draw(actions);
  import_options.Draw(actions);
  std::optional<application::DialogPreview> preview = divide.Preview();
  if (!preview) preview = create_component.Preview();
  // The preview stays visible behind its dialog.
  theme::SetModalDimming(!preview.has_value());
  if (SamePreview(preview, sent_preview)) return;
  sent_preview = preview;
  actions.emplace_back(application::SetDialogPreviewAction{.preview = std::move(preview)});
}

}  // namespace gui::detail
