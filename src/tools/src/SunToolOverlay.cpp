// The Sun tool's overlay: the compass dome, the sun's meridian and stem, and the sun with its angles.
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "detail/DrawingSupport.h"
#include "detail/ScreenDisc.h"
#include "tools/SunTool.h"

namespace tools {
namespace {

// Draws the sun tool's overlay from the dome that ComputeDome returns and the angles that Current
// returns. Draw refreshes those angles from the preview unless a drag is running, then DrawDome
// paints the horizon, meridian, ticks, letters and stem, with the sun last so that it lies on top.
// The world shapes are built from points that SunPointOnDome yields for angle pairs made by At.
// Color, width and line style stay set in the view between calls, so each step changes just what
// differs from the step before, and moving a step changes how it looks.
constexpr drawing::OverlayColor kDomeColor{1.0f, 0.72f, 0.2f, 0.55f};
constexpr drawing::OverlayColor kTickColor{1.0f, 0.72f, 0.2f, 0.9f};
constexpr drawing::OverlayColor kLetterColor{0.42f, 0.24f, 0.0f, 1.0f};
constexpr drawing::OverlayColor kSunOutlineColor{0.55f, 0.32f, 0.0f, 1.0f};
constexpr drawing::OverlayColor kSunColor{1.0f, 0.82f, 0.18f, 1.0f};
constexpr int32_t kDashed = 1;
constexpr int32_t kDotted = 2;
constexpr int kHorizonSegments = 96;
constexpr int kMeridianSteps = 24;
constexpr int kDiscTriangles = 24;

// Angles are in degrees; the other settings keep their defaults, so this serves as a plain
// direction for SunPointOnDome.
model::SunSettings At(double azimuth, double elevation) {
  model::SunSettings sun;
  sun.azimuth = azimuth;
  sun.elevation = elevation;
  return sun;
}

// The center stays put, so the same angles on the scaled dome give a point moved straight in or
// out from the center.
SunDome Scaled(const SunDome& dome, double factor) {
  return {dome.center, dome.radius * factor, dome.valid};
}

// Eight separate segments, 45 degrees apart, as pairs of screen points. With an extent of 9 each
// ray runs from 12 to 17 pixels from the center, which leaves a gap around the disc.
void DrawSunRays(viewport::ToolView& view, cgmath::Point2<float> center, float extent) {
  std::vector<cgmath::Point2<float>> rays;
  for (int i = 0; i < 8; ++i) {
    const double angle = i * std::numbers::pi / 4.0;
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    rays.push_back({center.x + (3 + extent) * c, center.y + (3 + extent) * s});
    rays.push_back({center.x + (8 + extent) * c, center.y + (8 + extent) * s});
  }
  view.DrawOverlayScreenPrimitives(drawing::kPathSegments, rays);
}

}  // namespace

void SunTool::Draw(ToolContext& context) {
  if (!drag_) RefreshFromPreview(context);
  const SunDome dome = ComputeDome(context);
  if (dome.valid) DrawDome(context, dome);
}

void SunTool::DrawDome(ToolContext& context, const SunDome& dome) {
  viewport::ToolView& view = context.view;
  const model::SunSettings& sun = Current();
  const bool highlighted = drag_.has_value() || hovered_;

  view.SetOverlayColor(kDomeColor);
  view.SetOverlayLineWidth(1.5f);
  view.SetOverlayLineStyle(detail::kSolidLineStyle);
  std::vector<cgmath::Point3<double>> horizon;
  // The bound is inclusive to close the ring: step 96 gives azimuth 360, the same point as step 0.
  for (int i = 0; i <= kHorizonSegments; ++i)
    horizon.push_back(SunPointOnDome(dome, At(i * 360.0 / kHorizonSegments, 0)));
  view.DrawOverlayLineStrip(horizon);

  view.SetOverlayLineStyle(kDashed);
  std::vector<cgmath::Point3<double>> meridian;
  // The remainder keeps the azimuth below 360: 300 + 180 = 480 becomes 120.
  const double opposite = std::fmod(sun.azimuth + 180.0, 360.0);
  for (int i = 0; i <= kMeridianSteps; ++i)
    meridian.push_back(SunPointOnDome(dome, At(sun.azimuth, i * 90.0 / kMeridianSteps)));
  // Starts at 1 because the first half already ended at the zenith. The second half comes down
  // from 86.25 degrees to 0 on the far side.
  for (int i = 1; i <= kMeridianSteps; ++i) {
    meridian.push_back(SunPointOnDome(dome, At(opposite, 90.0 - i * 90.0 / kMeridianSteps)));
  }
  view.DrawOverlayLineStrip(meridian);

  view.SetOverlayLineStyle(detail::kSolidLineStyle);
  view.SetOverlayColor(kTickColor);
  std::vector<cgmath::Point3<double>> ticks;
  for (int azimuth = 0; azimuth < 360; azimuth += 30) {
    // Ticks straddle the horizon: from 0.92 to 1.08 of the radius at the four main directions,
    // from 0.96 to 1.04 at the others.
    const double reach = azimuth % 90 == 0 ? 0.08 : 0.04;
    ticks.push_back(SunPointOnDome(Scaled(dome, 1 - reach), At(azimuth, 0)));
    ticks.push_back(SunPointOnDome(Scaled(dome, 1 + reach), At(azimuth, 0)));
  }
  view.DrawOverlayLines(ticks);

  view.SetOverlayColor(kLetterColor);
  constexpr std::array<std::pair<double, const char*>, 4> kLetters{{{0, "N"}, {90, "E"}, {180, "S"}, {270, "W"}}};
  for (const auto& [azimuth, letter] : kLetters) {
    // A factor of 1.16 puts the letters outside the longest ticks. A letter whose point does not
    // project is left out.
    if (const auto p = view.ProjectPoint(SunPointOnDome(Scaled(dome, 1.16), At(azimuth, 0)))) {
      view.DrawOverlayLabel({p->x - 4, p->y - 8}, letter);
    }
  }

  const cgmath::Point3<double> sun_point = SunPointOnDome(dome, sun);
  view.SetOverlayColor(kTickColor);
  view.SetOverlayLineWidth(highlighted ? 2.0f : 1.5f);
  view.SetOverlayLineStyle(kDashed);
  const std::array<cgmath::Point3<double>, 2> stem{sun_point, dome.center};
  view.DrawOverlayLineStrip(stem);
  view.SetOverlayLineStyle(kDotted);
  // Drops from the sun to the horizon plane and runs back to the center. Together with the stem
  // this forms a triangle whose angle at the center is the sun's elevation.
  const std::array<cgmath::Point3<double>, 3> foot{sun_point, {sun_point.x, sun_point.y, dome.center.z}, dome.center};
  view.DrawOverlayLineStrip(foot);
  view.SetOverlayLineStyle(detail::kSolidLineStyle);

  if (const auto s = view.ProjectPoint(sun_point)) {
    const float extent = highlighted ? 11.7f : 9.0f;
    view.SetOverlayColor(kSunOutlineColor);
    view.SetOverlayLineWidth(4.0f);
    // The dark pass comes first with wider lines and a disc 1.5 larger, so the bright pass on top
    // leaves a rim showing.
    DrawSunRays(view, *s, extent);
    detail::DrawScreenDisc(view, *s, 1.5f + extent, kDiscTriangles);
    view.SetOverlayColor(kSunColor);
    view.SetOverlayLineWidth(2.0f);
    DrawSunRays(view, *s, extent);
    detail::DrawScreenDisc(view, *s, extent, kDiscTriangles);
    view.SetOverlayColor(kLetterColor);
    view.DrawOverlayLabel({s->x + extent + 12, s->y - extent - 14}, FormatSunAngles(sun));
  }
  view.SetOverlayLineWidth(1.0f);
}

}  // namespace tools
