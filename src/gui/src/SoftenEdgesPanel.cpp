// The Soften Edges panel: softens the selected edges up to an angle and hardens the rest.
#include "detail/SoftenEdgesPanel.h"

#include "application/presentation/PresentationState.h"
#include "gui/ChoiceControls.h"
#include "gui/FormLayout.h"
#include "gui/ValueFields.h"
#include "gui/Widgets.h"

namespace gui::detail {
namespace {

// Draws a form for the softening angle and two options, and queues a SoftenEdgesAction with all
// three values whenever one of them changes. The values live in the panel object, so they last
// from frame to frame. Without a softenable selection, or while loading, the form is greyed out, a
// hint is shown and no action is queued.
constexpr float kSoftenLabelWidth = 110.0f;

}  // namespace

MenuEntry ImSoftenEdges::GetMenuEntry(bool& open) {
  // The entry toggles the caller's flag through a reference, so the flag must outlive the entry.
  return MakeCheckedMenuEntry(kSoftenEdgesTitle, open, true, [&open] { open = !open; });
}

void ImSoftenEdges::DrawContent(const application::PresentationState& presentation,
                                std::vector<application::Action>& actions) {
  const bool enabled = presentation.can_soften && !presentation.loading;
  BeginDisabledIf(!enabled);
  if (BeginPropertyTable("Soften settings", kSoftenLabelWidth)) {
    bool changed = SliderField("Angle between normals", max_angle_, 0.0, 180.0, {.decimals = 1, .suffix = "\u00B0"});
    SetItemTooltip(
        "Softens each selected edge whose two faces turn by at most this angle, and hardens the others. Ctrl+click "
        "to type an angle.");
    // The compound assignment calls the field even when changed is already true; a
    // short-circuiting || would leave controls undrawn in that frame.
    changed |= CheckboxField("Smooth normals", smooth_normals_);
    SetItemTooltip("Shades the faces on both sides of a softened edge as one curved surface.");
    changed |= CheckboxField("Soften coplanar", soften_coplanar_);
    SetItemTooltip("Also softens edges between faces in one plane.");
    EndPropertyTable();
    if (enabled && changed) {
      actions.emplace_back(application::SoftenEdgesAction{
          .angle = max_angle_, .smooth_normals = smooth_normals_, .soften_coplanar = soften_coplanar_});
    }
  }
  EndDisabledIf();
  if (!enabled) {
    SectionSpacing();
    ToneText("Select edges to soften or smooth them.", Tone::kMuted);
  }
}

}  // namespace gui::detail
