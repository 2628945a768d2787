// The sun symbol and the track handle the Sun panel's controls share, and the rule that keeps a moved site's
// offset and sun in step.
#include <cmath>

#include "application/sun/SunFacts.h"
#include "gui/theme/Theme.h"
#include "sun/SunControls.h"

namespace gui::detail {

// Refreshes the UTC offset before placing the sun, so that the sun is worked out from settings
// that already hold the new offset; the two drawing functions keep no state and only append to the
// caller's draw list.
model::SunSettings FollowSite(model::SunSettings sun) {
  sun.RefreshUtcOffset();
  return application::FollowRealSun(sun);
}

void DrawSunGlyph(ImDrawList& draw_list, ImVec2 centre, bool highlighted, ImU32 colour) {
  const float radius = theme::Scaled(highlighted ? 8.0f : 6.5f);
  // Both ray ends are measured from the disc's edge, so the gap and the ray length stay the same
  // when highlighting grows the disc from 6.5 to 8.
  const float ray_from = radius + theme::Scaled(2.0f);
  const float ray_to = radius + theme::Scaled(5.0f);
  draw_list.AddCircleFilled(centre, radius, colour, 24);
  for (int ray = 0; ray < 8; ++ray) {
    const float angle = static_cast<float>(ray) * 0.78539816f;
    const ImVec2 direction(std::cos(angle), std::sin(angle));
    draw_list.AddLine({centre.x + direction.x * ray_from, centre.y + direction.y * ray_from},
                      {centre.x + direction.x * ray_to, centre.y + direction.y * ray_to}, colour, theme::Scaled(1.5f));
  }
}

void DrawTrackMarker(ImDrawList& draw_list, ImVec2 position, bool highlighted, std::string_view label) {
  draw_list.AddCircleFilled(position, theme::Scaled(highlighted ? 7.0f : 6.0f),
                            theme::GetColorU32(theme::Role::kAccent), 20);
  // A string_view need not end in a null, so the text calls get an explicit end.
  const ImVec2 size = ImGui::CalcTextSize(label.data(), label.data() + label.size());
  draw_list.AddText({position.x - size.x / 2, position.y - theme::Scaled(9.0f) - size.y},
                    theme::GetColorU32(theme::Role::kText), label.data(), label.data() + label.size());
}

}  // namespace gui::detail
