// The Sun panel's sky chart: the sky over the site seen from below, north up, with the day's sun path on which the
// sun is dragged to change the time.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "gui/theme/Theme.h"
#include "sun/SunControls.h"
#include "sun/SunText.h"

namespace gui::detail {
namespace {

// Keeps the day's last sample, which would fall on 24:00, within the same day. The sky chart
// places the sun by azimuth and elevation, draws the day's path between the two solstice paths,
// and turns a drag along that path into a new hour. Paths are computed on a chart of radius 1 and
// cached, then scaled and moved to the panel's place each frame. A drag changes only the time: it
// picks the nearest path point, and FollowSite then brings offset and angles in line. The chart
// must therefore ask for the sun's direction again before drawing its glyph.
constexpr double kLastHour = 23.999999;
constexpr double kLastMinute = 23.0 + 59.0 / 60.0;

// Screen y grows downward, so the cosine is subtracted: 0° points up and 90° to the right.
ImVec2 Toward(ImVec2 centre, double degrees, float distance) {
  const double angle = degrees * kSunRadiansPerDegree;
  return {centre.x + static_cast<float>(std::sin(angle)) * distance,
          centre.y - static_cast<float>(std::cos(angle)) * distance};
}

// A negative hour marks a point below the horizon and ends the current line, so a path that sets
// and rises again is drawn as separate pieces rather than joined across the gap. The flush after
// the loop draws a piece that is still open at the last point.
void DrawSunPath(ImDrawList& draw_list, const std::vector<SunPathPoint>& points, ImU32 colour, float thickness) {
  std::vector<ImVec2> run;
  auto flush = [&] {
    if (run.size() > 1) draw_list.AddPolyline(run.data(), static_cast<int>(run.size()), colour, 0, thickness);
    run.clear();
  };
  for (const SunPathPoint& point : points) {
    if (point.hour < 0) {
      flush();
    } else {
      run.push_back(point.position);
    }
  }
  flush();
}

float Distance(ImVec2 a, ImVec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Only the site and the day shape the paths.
model::SunSettings DayOf(model::SunSettings sun) {
  // The location name, the hour and the angles are left at fixed values, so that settings
  // differing only in these compare equal and a drag along the path does not by itself recompute
  // it.
  return {.latitude = sun.latitude,
          .longitude = sun.longitude,
          .location = {},
          .time_zone = std::move(sun.time_zone),
          .utc_offset = sun.utc_offset,
          .year = sun.year,
          .month = sun.month,
          .day = sun.day,
          .hour = 0.0};
}

// Points below the horizon are moved too but keep their negative hour, so list positions still
// match the time.
std::vector<SunPathPoint> Placed(const std::vector<SunPathPoint>& unit, ImVec2 centre, float radius) {
  std::vector<SunPathPoint> placed = unit;
  for (SunPathPoint& point : placed) {
    point.position = {centre.x + point.position.x * radius, centre.y + point.position.y * radius};
  }
  return placed;
}

}  // namespace

// Distance from the centre grows evenly as the sun sinks: 90° is the centre, 45° half the radius
// and 0° the rim. Below the horizon the point falls outside the rim, so callers check the
// elevation before drawing there.
ImVec2 SkyPosition(ImVec2 centre, float radius, double azimuth, double elevation) {
  return Toward(centre, azimuth, static_cast<float>((90.0 - elevation) / 90.0) * radius);
}

// Samples the whole day at even steps, both ends included, so 288 steps give 289 points five
// minutes apart. `steps` must be above 0, as the day is divided by it.
std::vector<SunPathPoint> ComputeSunPath(ImVec2 centre, float radius, model::SunSettings sun, int steps) {
  // The caller may have changed the date, as for the solstices, so the offset is brought up to
  // date first.
  sun.RefreshUtcOffset();
  std::vector<SunPathPoint> points;
  points.reserve(static_cast<size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    sun.hour = std::min(i * 24.0 / steps, kLastHour);
    const application::SunDirection angles = application::SunDirectionAt(sun);
    if (angles.elevation >= 0) {
      points.push_back({sun.hour, SkyPosition(centre, radius, angles.azimuth, angles.elevation)});
    } else {
      // A placeholder rather than a skipped point: DrawSkyChart finds an hour by its index.
      points.push_back({});
    }
  }
  return points;
}

bool RefreshSkyPaths(SkyPathCache& cache, const model::SunSettings& sun) {
  model::SunSettings day = DayOf(sun);
  if (cache.day == day) return false;
  for (size_t index = 0; index < cache.solstices.size(); ++index) {
    model::SunSettings solstice = sun;
    // The 21st of June and of December in the same year and at the same site, at 15-minute steps,
    // coarser than the day's own path.
    solstice.month = index == 0 ? 6 : 12;
    solstice.day = 21;
    cache.solstices[index] = ComputeSunPath({0, 0}, 1.0f, solstice, 96);
  }
  cache.path = ComputeSunPath({0, 0}, 1.0f, sun, 288);
  cache.day = std::move(day);
  return true;
}

bool DrawSkyChart(model::SunSettings& sun, bool editable, float side, SkyPathCache& cache) {
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  const float font = ImGui::GetFontSize();
  const ImVec2 centre(top_left.x + side / 2, top_left.y + side / 2);
  const float radius = std::max(side / 2 - font - theme::Scaled(4.0f), 1.0f);
  ImGui::InvisibleButton("sky chart", {std::max(side, 1.0f), std::max(side, 1.0f)});
  const bool hovered = editable && ImGui::IsItemHovered();
  const bool held = editable && ImGui::IsItemActive();
  const float alpha = editable ? 1.0f : 0.5f;
  const ImU32 label = theme::GetColorU32(theme::Role::kTextMuted, alpha);
  const ImU32 faint = theme::GetColorU32(theme::Role::kTextMuted, 0.28f);
  ImDrawList& draw_list = *ImGui::GetWindowDrawList();

  draw_list.AddCircleFilled(centre, radius, theme::GetColorU32(theme::Role::kControl), 64);
  const float hairline = theme::Scaled(1.0f);
  draw_list.AddCircle(centre, radius * 2 / 3, faint, 48, hairline);
  draw_list.AddCircle(centre, radius / 3, faint, 48, hairline);
  for (const double direction : {0.0, 90.0, 180.0, 270.0}) {
    draw_list.AddLine(centre, Toward(centre, direction, radius), faint, hairline);
  }
  draw_list.AddCircle(centre, radius, theme::GetColorU32(theme::Role::kBorderQuiet), 64, theme::Scaled(1.5f));
  const char* letters[] = {"N", "E", "S", "W"};
  for (int i = 0; i < 4; ++i) {
    const ImVec2 at = Toward(centre, 90.0 * i, font / 2 + radius + theme::Scaled(3.0f));
    const ImVec2 size = ImGui::CalcTextSize(letters[i]);
    draw_list.AddText({at.x - size.x / 2, at.y - size.y / 2}, label, letters[i]);
  }
  (void)RefreshSkyPaths(cache, sun);
  for (const std::vector<SunPathPoint>& solstice : cache.solstices) {
    DrawSunPath(draw_list, Placed(solstice, centre, radius), theme::GetColorU32(theme::Role::kWarning, 0.22f),
                hairline);
  }
  const std::vector<SunPathPoint> path = Placed(cache.path, centre, radius);
  DrawSunPath(draw_list, path, theme::GetColorU32(theme::Role::kWarning, 0.75f), theme::Scaled(2.0f));

  const application::SunDirection now = application::SunDirectionAt(sun);
  const bool sun_up = now.elevation >= 0;
  const ImVec2 sun_at = SkyPosition(centre, radius, now.azimuth, now.elevation);
  for (int hour = 0; hour < 24; ++hour) {
    // Twelve samples make an hour at 288 steps, so 06:00 is point 72. This must change along with
    // the step count in RefreshSkyPaths.
    const SunPathPoint& point = path[static_cast<size_t>(12 * hour)];
    if (point.hour < 0) continue;
    draw_list.AddCircleFilled(point.position, theme::Scaled(2.0f), theme::GetColorU32(theme::Role::kWarning), 8);
    if (hour % 3 != 0) continue;
    const float length = Distance(point.position, centre);
    // The direction from the centre to the dot. Near the centre it would be unstable or a division
    // by zero, so straight up is taken instead.
    const ImVec2 d = length <= 1.0f
                         ? ImVec2(0, -1)
                         : ImVec2((point.position.x - centre.x) / length, (point.position.y - centre.y) / length);
    const float beside = theme::Scaled(11.0f);
    // Turned a quarter from that direction, which sets the label beside the path: a dot straight
    // above the centre gets its label to the right.
    const ImVec2 at(point.position.x - d.y * beside, point.position.y + d.x * beside);
    if (sun_up && Distance(at, sun_at) <= theme::Scaled(16.0f)) continue;
    const std::string text = fmt::format("{:02}", hour);
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    draw_list.AddText({at.x - size.x / 2, at.y - size.y / 2}, label, text.c_str());
  }

  bool changed = false;
  if (held) {
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    const SunPathPoint* nearest = nullptr;
    // Only points above the horizon can be chosen. On a day when the sun never rises none is
    // found, and the drag leaves the settings alone.
    for (const SunPathPoint& point : path) {
      if (point.hour >= 0 &&
          (nearest == nullptr || Distance(point.position, pointer) < Distance(nearest->position, pointer)))
        nearest = &point;
    }
    if (nearest != nullptr) {
      // Rounds to a whole minute. The last sample would round up to 24:00, so it is held at 23:59.
      sun.hour = std::min(std::round(nearest->hour * 60.0) / 60.0, kLastMinute);
      sun = FollowSite(sun);
      changed = true;
    }
  }
  const application::SunDirection after = application::SunDirectionAt(sun);
  if (after.elevation >= 0) {
    DrawSunGlyph(draw_list, SkyPosition(centre, radius, after.azimuth, after.elevation), hovered || held,
                 theme::GetColorU32(theme::Role::kWarning, alpha));
  }
  if (held) {
    ImGui::SetTooltip("%s", FormatClockTime(sun.hour).c_str());
  } else if (hovered) {
    ImGui::SetTooltip("The sky from below, north up. Drag the sun along its path to change the time.");
  }
  return changed;
}

}  // namespace gui::detail
