// The small modal dialogs drawn after the bars, opened by menu requests, and the preview of the one shown.
#include "detail/FrameDialogs.h"

#include "application/presentation/PresentationState.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Only these three fields decide whether the lettering counts as changed, so a difference in
// anything else would not cause a new preview to be sent.
bool SameLettering(const application::Text3dPreview& a, const application::Text3dPreview& b) {
  return a.parameters == b.parameters && a.definition == b.definition && a.screen_point == b.screen_point;
}

// Two empty previews count as the same, an empty and a filled one as different. The index check
// comes first because std::get below throws when b holds another alternative than a.
bool SamePreview(const std::optional<application::DialogPreview>& a,
                 const std::optional<application::DialogPreview>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (a->index() != b->index()) return false;
  if (const auto* divide = std::get_if<application::DividePreview>(&*a)) {
    return *divide == std::get<application::DividePreview>(*b);
  }
  if (const auto* lettering = std::get_if<application::Text3dPreview>(&*a)) {
    return SameLettering(*lettering, std::get<application::Text3dPreview>(*b));
  }
  // Both hold the same alternative here, so two selection box previews are equal without comparing
  // contents. Any other alternative reports a change, and Draw would send it every frame.
  return std::holds_alternative<application::SelectionBoxPreview>(*a);
}

}  // namespace

// False means that the request belongs to none of these dialogs.
bool FrameDialogs::HandleRequest(MenuRequest request, int32_t frame_width, int32_t frame_height, int32_t max_side) {
  switch (request) {
    case MenuRequest::kDivide:
      divide.Request();
      return true;
    case MenuRequest::kAddText3d:
      text_3d.OpenNew();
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
                        ImVec2 view_min, ImVec2 view_max, float pixel_scale) {
  const ImVec2 anchor = view_min;
  create_component.Draw(presentation, actions, anchor);
  divide.Draw(presentation, actions, anchor);
  text_3d.Draw(presentation.units, actions, anchor);
  export_image.Draw(actions);
  export_animation.Draw(actions);
  import_options.Draw(actions);
  // One preview is shown at a time: divide wins over create component, and that over the 3D text.
  std::optional<application::DialogPreview> preview = divide.Preview();
  if (!preview) preview = create_component.Preview();
  if (!preview) preview = text_3d.Preview(view_min, view_max, pixel_scale);
  // The preview stays visible behind its dialog.
  theme::SetModalDimming(!preview.has_value());
  // An unchanged preview adds no action. When the last dialog closes, the empty preview differs
  // from the sent one and goes out once, which withdraws it.
  if (SamePreview(preview, sent_preview)) return;
  sent_preview = preview;
  actions.emplace_back(application::SetDialogPreviewAction{.preview = std::move(preview)});
}

}  // namespace gui::detail
