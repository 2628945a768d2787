// The Sun panel's date and time tracks: a year with its months and a day with its daylight, each with a handle to
// drag, preset days and a "Now" button.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "gui/Widgets.h"
#include "gui/theme/Theme.h"
#include "sun/SunControls.h"
#include "sun/SunText.h"

namespace gui::detail {
namespace {

// Design sizes, drawn at theme::Scaled(size).
constexpr float kTitleWidth = 64.0f;
// Draws the date and time rows and turns drags on them into changed settings. On both tracks an
// invisible button takes the mouse, Fraction turns the pointer's position into 0 to 1, and the
// result is rounded to a day or an hour. FollowSite runs only if that value differs from the
// current one, and the track is drawn afterwards, so it shows the moved sun in the same frame.
// Drags are reported by the return value, presets and "Now" through committed, which lets the
// caller tell a preview from a finished edit.
constexpr float kTrackHeight = 46.0f;
constexpr float kLineDrop = 26.0f;   // the track's line below the row's top
constexpr float kLabelDrop = 12.0f;  // the month initials and sun times' centres below the line
constexpr std::array<const char*, 12> kMonths{"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};

struct Preset {
  const char* label;
  int month;
  int day;
  const char* tooltip;
};
constexpr std::array<Preset, 4> kPresets{{
    {"Mar 20", 3, 20, "March equinox: day and night are equal."},
    {"Jun 21", 6, 21, "June solstice: the longest day in the north."},
    {"Sep 23", 9, 23, "September equinox: day and night are equal."},
    {"Dec 21", 12, 21, "December solstice: the shortest day in the north."},
}};

// Month 1 gives 0 and March in a common year gives 31 + 28 = 59. Month 13 adds up all twelve
// months, which is how DaysInYear gets its count.
int DaysBefore(int year, int month) {
  int days = 0;
  for (int m = 1; m < month; ++m) days += application::DaysInMonth(year, m);
  return days;
}

// Opens the row's id scope, draws its title and leaves the cursor at the track's start.
void BeginTrackRow(const char* id, const char* title) {
  // The caller must call PopID after the row's last widget. The scope also keeps the two buttons
  // named "track" apart.
  ImGui::PushID(id);
  const float row_left = ImGui::GetCursorPosX();
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(theme::GetColorVec4(theme::Role::kTextMuted), "%s", title);
  ImGui::SameLine(row_left + theme::Scaled(kTitleWidth));
}

float Fraction(float x0, float width) {
  // A width below 1 counts as 1, which avoids a division by zero, and a pointer beyond either end
  // stays at that end. With x0 at 100 and a width of 200, a pointer at 150 gives 0.25.
  return std::clamp((ImGui::GetIO().MousePos.x - x0) / std::max(1.0f, width), 0.0f, 1.0f);
}

void DrawPresets(model::SunSettings& sun, bool editable, bool& committed) {
  const float left = ImGui::GetCursorPosX() + theme::Scaled(kTitleWidth);
  ImGui::SetCursorPosX(left);
  BeginDisabledIf(!editable);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {theme::Scaled(6.0f), 0.0f});
  const float gap = theme::Scaled(4.0f);
  for (size_t i = 0; i < kPresets.size(); ++i) {
    const Preset& preset = kPresets[i];
    if (i > 0) {
      const float content_right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
      // The three extra gaps of 4 make 12 units, the button's own padding of 6 on each side. A
      // preset that does not fit starts a new line under the first one.
      if (content_right >= ImGui::GetItemRectMax().x + gap + ImGui::CalcTextSize(preset.label).x + 3 * gap) {
        ImGui::SameLine(0.0f, gap);
      } else {
        ImGui::SetCursorPosX(left);
      }
    }
    const bool selected = sun.month == preset.month && sun.day == preset.day;
    ImGui::PushStyleColor(ImGuiCol_Button,
                          theme::GetColorVec4(selected ? theme::Role::kSelected : theme::Role::kControl));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered,
                          theme::GetColorVec4(selected ? theme::Role::kSelectedActive : theme::Role::kControlHovered));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, theme::GetColorVec4(theme::Role::kControlPressed));
    if (ImGui::SmallButton(preset.label)) {
      sun.month = preset.month;
      sun.day = preset.day;
      // Month and day are both set before FollowSite runs, so the offset and the sun are worked
      // out for the complete new date.
      sun = FollowSite(sun);
      committed = true;
    }
    ImGui::PopStyleColor(3);
    SetItemTooltip(preset.tooltip);
  }
  ImGui::PopStyleVar();
  EndDisabledIf();
}

}  // namespace

int DaysInYear(int year) {
  return DaysBefore(year, 13);
}

// Counts from 1, so 1 January is day 1; SetDayOfYear is the inverse within the same year.
int DayOfYear(const model::SunSettings& sun) {
  return DaysBefore(sun.year, sun.month) + sun.day;
}

void SetDayOfYear(model::SunSettings& sun, int day_of_year) {
  // The clamp guarantees that the loop below stops by December. Day 60 of a common year loses 31
  // and then 28 and ends as 1 March, while in a leap year it stops at 29 February.
  int day = std::clamp(day_of_year, 1, DaysInYear(sun.year));
  sun.month = 1;
  while (day > application::DaysInMonth(sun.year, sun.month)) {
    day -= application::DaysInMonth(sun.year, sun.month);
    ++sun.month;
  }
  sun.day = day;
}

double TrackHour(float fraction) {
  // The day has 288 steps of five minutes, twelve to the hour: 0.3 gives 86.4, rounded to 86,
  // which is 07:10. The right end would be 24, which is not a valid hour, so it is held at 23:59.
  return std::min(std::round(std::clamp(fraction, 0.0f, 1.0f) * 288.0) / 12.0, 23.983333);
}

bool DrawDateTrack(model::SunSettings& sun, bool editable, bool& committed) {
  BeginTrackRow("date", "Date");
  const float width = ImGui::GetContentRegionAvail().x;
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  const float y = top_left.y + theme::Scaled(kLineDrop);
  const int days = DaysInYear(sun.year);
  BeginDisabledIf(!editable);
  // ImGui does not accept an invisible button of zero width, hence the minimum of 1.
  ImGui::InvisibleButton("track", {std::max(width, 1.0f), theme::Scaled(kTrackHeight)});
  // The item stays active while the button is held, even when the pointer leaves the track.
  const bool dragging = editable && ImGui::IsItemActive();
  EndDisabledIf();
  bool changed = false;
  if (dragging) {
    // A year of 365 days has 364 steps between its first and last day, so the middle of the track
    // gives 182 + 1 = day 183.
    const int day = static_cast<int>(std::round(Fraction(top_left.x, width) * (days - 1))) + 1;
    if (day != DayOfYear(sun)) {
      SetDayOfYear(sun, day);
      sun = FollowSite(sun);
      changed = true;
    }
  }
  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  auto x_of = [&](int day_index) {
    // Uses the same days - 1 steps as the drag, so the handle lands under the pointer and the last
    // day falls on the right end.
    return top_left.x + static_cast<float>(day_index) * width / static_cast<float>(days - 1);
  };
  draw_list.AddLine({top_left.x, y}, {top_left.x + width, y}, theme::GetColorU32(theme::Role::kBorderQuiet),
                    theme::Scaled(3.0f));
  const float tick = theme::Scaled(3.0f);
  for (int month = 1; month <= 12; ++month) {
    const float x = x_of(DaysBefore(sun.year, month));
    // December has no following month to end at, so its initial is centred between its start and
    // the end of the line.
    const float next = month == 12 ? top_left.x + width : x_of(DaysBefore(sun.year, month + 1));
    draw_list.AddLine({x, y + tick}, {x, y - tick}, theme::GetColorU32(theme::Role::kTextMuted, 0.6f),
                      theme::Scaled(1.0f));
    const char initial[2] = {kMonths[static_cast<size_t>(month - 1)][0], '\0'};
    const float initial_width = ImGui::CalcTextSize(initial).x;
    draw_list.AddText({(x + next) / 2 - initial_width / 2, y + theme::Scaled(kLabelDrop) - ImGui::GetFontSize() / 2},
                      theme::GetColorU32(theme::Role::kTextMuted), initial);
  }
  // The precision of 3 cuts "September" to "Sep", and the clamp keeps the index inside the twelve
  // names.
  const std::string label =
      fmt::format("{:.3} {}", kMonths[static_cast<size_t>(std::clamp(sun.month, 1, 12) - 1)], sun.day);
  DrawTrackMarker(draw_list, {x_of(DayOfYear(sun) - 1), y}, dragging, label);
  ImGui::PopID();
  // The presets come after the marker, so a clicked preset moves the handle in the next frame.
  DrawPresets(sun, editable, committed);
  ImGui::Spacing();
  return changed;
}

bool DrawTimeTrack(model::SunSettings& sun, bool editable, bool& committed) {
  BeginTrackRow("time", "Time");
  const float row_top = ImGui::GetCursorScreenPos().y;
  const float button_width = ImGui::CalcTextSize("Now").x + 2 * ImGui::GetStyle().FramePadding.x;
  const float gap = theme::Scaled(8.0f);
  // Room for the "Now" button is taken off first, but the track never gets narrower than 40 units,
  // even if the row then runs past the content's edge.
  const float width = std::max(ImGui::GetContentRegionAvail().x - button_width - gap, theme::Scaled(40.0f));
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  const float y = top_left.y + theme::Scaled(kLineDrop);
  BeginDisabledIf(!editable);
  ImGui::InvisibleButton("track", {width, theme::Scaled(kTrackHeight)});
  const bool dragging = editable && ImGui::IsItemActive();
  EndDisabledIf();
  bool changed = false;
  if (dragging) {
    const double hour = TrackHour(Fraction(top_left.x, width));
    // The pointer moves freely within a five-minute step, so only a new step counts as a change;
    // the tolerance absorbs rounding differences.
    if (std::abs(hour - sun.hour) > 1e-9) {
      sun.hour = hour;
      sun = FollowSite(sun);
      changed = true;
    }
  }
  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  auto x_of = [&](double hour) { return top_left.x + width * static_cast<float>(hour / 24.0); };
  const ImU32 night = theme::GetColorU32(theme::Role::kBorderQuiet);
  const ImU32 day = theme::GetColorU32(theme::Role::kWarning, 0.7f);
  auto band = [&, thickness = theme::Scaled(4.0f)](float from, float to, ImU32 colour) {
    draw_list.AddLine({from, y}, {to, y}, colour, thickness);
  };
  auto time_label = [&](double hour) {
    const std::string text = FormatClockTime(hour);
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    draw_list.AddText({x_of(hour) - size.x / 2, y + theme::Scaled(kLabelDrop) - size.y / 2},
                      theme::GetColorU32(theme::Role::kTextMuted), text.c_str());
  };
  const float right = top_left.x + width;
  // Read after the drag is applied, so the daylight belongs to the settings being shown.
  const application::SunDayTimes times = application::SunDayTimesAt(sun);
  if (times.has_sunrise && times.has_sunset) {
    band(top_left.x, right, night);
    // On the local clock the sunset can come before the sunrise. With sunset at 01:00 and sunrise
    // at 03:00, daylight is drawn in two parts, from 00:00 to 01:00 and from 03:00 to the end.
    if (x_of(times.sunset) > x_of(times.sunrise)) {
      band(x_of(times.sunrise), x_of(times.sunset), day);
    } else {
      band(top_left.x, x_of(times.sunset), day);
      band(x_of(times.sunrise), right, day);
    }
    time_label(times.sunrise);
    time_label(times.sunset);
  } else if (!times.has_sunrise && !times.has_sunset) {
    // With neither event the whole track has one colour, and up_all_day decides which.
    band(top_left.x, right, times.up_all_day ? day : night);
  } else {
    band(top_left.x, right, night);
    // With only a sunrise the light lasts to the end of the day; with only a sunset it has lasted
    // since the start.
    if (times.has_sunrise) {
      band(x_of(times.sunrise), right, day);
      time_label(times.sunrise);
    } else {
      band(top_left.x, x_of(times.sunset), day);
      time_label(times.sunset);
    }
  }
  DrawTrackMarker(draw_list, {x_of(sun.hour), y}, dragging, FormatClockTime(sun.hour));

  ImGui::SameLine(0.0f, gap);
  // Centres the button on the track's line, since SameLine alone would place it by the row's
  // layout.
  ImGui::SetCursorScreenPos(
      {ImGui::GetCursorScreenPos().x, row_top + theme::Scaled(kLineDrop) - ImGui::GetFrameHeight() / 2});
  BeginDisabledIf(!editable);
  if (StyledButton("Now", ButtonStyle::kNormal)) {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // The instant is passed in whole seconds since the Unix epoch. The settings move to it first,
    // so that FollowRealSun places the sun for the new date and time.
    sun = application::FollowRealSun(application::MoveSunToInstant(sun, now.count()));
    committed = true;
  }
  EndDisabledIf();
  SetItemTooltip("Show the sun as it stands at the site right now.");
  ImGui::PopID();
  ImGui::Spacing();
  return changed;
}

}  // namespace gui::detail
