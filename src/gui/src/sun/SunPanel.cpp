// The Sun panel: the sun placed by site, date and time or by hand, and shadows; previews while dragging.
#include "sun/SunPanel.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "application/commands/ToolCommands.h"
#include "gui/FormLayout.h"
#include "gui/ValueFields.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"
#include "sun/SunText.h"

namespace gui::detail {
namespace {

// Draws the panel from a working copy of the sun and turns what the user did to that copy into
// actions. DrawContent puts the copy in an Edit, lets the first row and then the real-sun or
// by-hand controls change it and set its flags, and calls Send last to read them. A drag is kept
// in pending_ from frame to frame and becomes a set action once the mouse button is up. Closing
// the panel or a new model_serial drops it instead.
constexpr float kFirstRowHeight = 40.0f;

// Reports a click on the selected button too, so DrawFirstRow also checks the current mode before
// it changes anything.
bool ModeButton(const char* label, bool selected) {
  if (selected) {
    ImGui::PushStyleColor(ImGuiCol_Button, theme::GetColorVec4(theme::Role::kSelected));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, theme::GetColorVec4(theme::Role::kSelectedActive));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, theme::GetColorVec4(theme::Role::kControlPressed));
  }
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(selected ? theme::Role::kText : theme::Role::kTextMuted));
  const bool clicked = ImGui::Button(label);
  // Four colours were pushed for a selected button and one otherwise; the count must match or
  // ImGui's style stack is left unbalanced.
  ImGui::PopStyleColor(selected ? 4 : 1);
  return clicked;
}

void DrawPlaceLine(const model::SunSettings& sun) {
  ImGui::TextUnformatted(FormatPlace(sun).c_str());
  const std::string offset = FormatOffsetText(sun);
  const float content_right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  const float gap = theme::Scaled(8.0f);
  // The offset joins the place's line only if it fits whole, otherwise it drops to the next line.
  // With the place ending at 200, a gap of 8 and an offset 100 wide, the content must reach 308.
  if (ImGui::GetItemRectMax().x + gap + ImGui::CalcTextSize(offset.c_str()).x <= content_right)
    ImGui::SameLine(0.0f, gap);
  ImGui::TextColored(theme::GetColorVec4(theme::Role::kTextMuted), "%s", offset.c_str());
}

}  // namespace

MenuEntry ImSun::GetMenuEntry(bool& open) {
  // The action captures open by reference, so that bool must still exist when the action runs.
  return MakeCheckedMenuEntry(kSunTitle, open, true, [&open] { open = !open; });
}

void ImSun::EndPreviewIfClosed(bool open, std::vector<application::Action>& actions) {
  // Send cannot finish a drag while the panel is closed, so the drag is dropped here without a set
  // action.
  if (open || !pending_) return;
  pending_.reset();
  actions.emplace_back(application::PreviewSunAction{});
}

// During a drag the copy starts from the last previewed sun, so movement adds up instead of
// restarting from the model. Otherwise it is the model's sun with the separately kept shadows
// switch, brought into range; only this path refreshes corrected_.
model::SunSettings ImSun::WorkingSettings(const application::PresentationState& presentation) {
  if (pending_) return *pending_;
  model::SunSettings sun = presentation.sun;
  sun.shadows = presentation.shadows;
  corrected_ = BringIntoRange(sun);
  return sun;
}

void ImSun::DrawContent(const application::PresentationState& presentation,
                        const application::CommandRegistry& registry, std::optional<ImTextureID> tool_icon,
                        std::vector<application::Action>& actions) {
  // A held drag is tied to the model serial of its last preview. If that was 7 and the model is
  // now at 8, committing it would write settings based on the earlier state, so the drag and its
  // preview end.
  if (pending_ && pending_serial_ != presentation.model_serial) {
    pending_.reset();
    // The button may still be down from the dropped drag. Send is skipped until it is up, so the
    // same gesture cannot start a new pending edit.
    wait_for_release_ = true;
    actions.emplace_back(application::PreviewSunAction{});
  }
  if (wait_for_release_ && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) wait_for_release_ = false;

  Edit edit{.sun = WorkingSettings(presentation)};
  const float row_top = ImGui::GetCursorPosY();
  DrawFirstRow(presentation, registry, tool_icon, edit, actions);
  ImGui::SetCursorPosY(std::max(ImGui::GetCursorPosY(), row_top + theme::Scaled(48.0f)));
  // WorkingSettings leaves corrected_ as it was during a drag, so the warning is hidden until the
  // drag is over.
  if (!corrected_.empty() && !pending_) ToneText(FormatCorrectedFields(corrected_), Tone::kWarning);
  if (edit.sun.real_sun) {
    DrawRealSun(presentation, edit);
  } else {
    DrawByHand(presentation, edit);
  }
  // Any other edit of the sun turns shadows on, but a click on the checkbox must be able to turn
  // them off.
  if (!edit.shadows_clicked && (edit.committed || edit.live)) edit.sun.shadows = true;
  if (!wait_for_release_) Send(presentation, edit, actions);
}

void ImSun::DrawFirstRow(const application::PresentationState& presentation,
                         const application::CommandRegistry& registry, std::optional<ImTextureID> tool_icon, Edit& edit,
                         std::vector<application::Action>& actions) {
  const bool editable = presentation.editable;
  const float row_top = ImGui::GetCursorScreenPos().y;
  std::string command;
  const std::vector<std::string> ids = application::ToolCommandIds(presentation);
  // Ids and tool entries are matched by index, so the loop stops at the shorter list. Without an
  // entry of the sun tool's kind, command stays empty and has_command is false.
  for (size_t i = 0; i < ids.size() && i < presentation.tool_entries.size(); ++i) {
    if (static_cast<int32_t>(presentation.tool_entries[i].kind) == presentation.sun_tool_kind) command = ids[i];
  }
  const bool has_command = !command.empty() && registry.Find(command) != nullptr;
  if (IconButton("##sun tool", tool_icon, presentation.sun_tool_active, has_command && editable)) {
    (void)registry.Run(command, presentation, actions);
  }
  SetItemTooltip(presentation.sun_tool_active
                     ? "Sun tool is on: drag the sun over the model. Click to go back to Select."
                     : "Sun tool: drag the sun over the model.");

  ImGui::SameLine(0.0f, theme::Scaled(12.0f));
  ImGui::SetCursorScreenPos(
      {ImGui::GetCursorScreenPos().x, row_top + (theme::Scaled(kFirstRowHeight) - ImGui::GetFrameHeight()) / 2});
  BeginDisabledIf(!editable);
  if (ImGui::Checkbox("Shadows", &edit.sun.shadows)) {
    edit.committed = true;
    edit.shadows_clicked = true;
  }
  EndDisabledIf();
  SetItemTooltip("Lights the model from the sun and casts its shadows.");
  const float checkbox_right = ImGui::GetItemRectMax().x;

  const ImGuiStyle& style = ImGui::GetStyle();
  // Each button is its text plus padding on two sides, hence four paddings. The pair has no gap
  // because the horizontal item spacing is set to zero before it is drawn.
  const float pair_width =
      ImGui::CalcTextSize("Real sun").x + ImGui::CalcTextSize("By hand").x + 4 * style.FramePadding.x;
  const float content_right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  // The pair goes flush right if 16 units stay free after the checkbox, otherwise onto a line of
  // its own. At scale 1, a checkbox ending at 150 and a pair 130 wide need content up to 296.
  if (content_right >= checkbox_right + theme::Scaled(16.0f) + pair_width) {
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(
        {std::max(content_right - pair_width, ImGui::GetCursorScreenPos().x), ImGui::GetCursorScreenPos().y});
  } else {
    ImGui::SetCursorScreenPos(
        {ImGui::GetCursorScreenPos().x, std::max(ImGui::GetCursorScreenPos().y, row_top + theme::Scaled(44.0f))});
  }
  ImGui::PushID("mode");
  BeginDisabledIf(!editable);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0.0f, style.ItemSpacing.y});
  // Both buttons use the mode read here, so a click on the first cannot change how the second is
  // drawn or handled in the same frame.
  const bool real = edit.sun.real_sun;
  if (ModeButton("Real sun", real) && !real) {
    edit.sun = FollowSite(edit.sun);
    edit.committed = true;
  }
  ImGui::SameLine();
  if (ModeButton("By hand", !real) && real) {
    // Only the flag changes here, so the dials start from the angles the real sun had.
    edit.sun.real_sun = false;
    edit.committed = true;
  }
  ImGui::PopStyleVar();
  EndDisabledIf();
  SetItemTooltip(edit.sun.real_sun ? "The sun stands where it would at the site, on the date and time below."
                                   : "Place the sun yourself with the dials.");
  ImGui::PopID();
}

void ImSun::DrawRealSun(const application::PresentationState& presentation, Edit& edit) {
  const bool editable = presentation.editable;
  model::SunSettings& sun = edit.sun;
  DrawCitySearch(city_search_, sun, editable, edit.committed);

  const float available = ImGui::GetContentRegionAvail().x;
  // At scale 1, a width of 600 gives a chart of 204. Side by side needs 300 + 204 = 504, so both
  // fit and the map gets 600 - 204 - 16 = 380.
  const float chart = std::clamp(0.34f * available, theme::Scaled(170.0f), theme::Scaled(230.0f));
  const float gap = theme::Scaled(16.0f);
  if (available >= theme::Scaled(300.0f) + chart) {
    // The |= operator always evaluates its right side, so a control is drawn even if an earlier
    // one has already reported a change.
    edit.live |= DrawWorldMap(sun, editable, available - chart - gap, world_map_);
    ImGui::SameLine(0.0f, gap);
    edit.live |= DrawSkyChart(sun, editable, chart, sky_paths_);
  } else {
    edit.live |= DrawWorldMap(sun, editable, available, world_map_);
    ImGui::Spacing();
    const float side = std::min(chart, available);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((available - side) / 2, 0.0f));
    edit.live |= DrawSkyChart(sun, editable, side, sky_paths_);
  }
  DrawPlaceLine(sun);
  ImGui::Spacing();
  edit.live |= DrawDateTrack(sun, editable, edit.committed);
  edit.live |= DrawTimeTrack(sun, editable, edit.committed);
  ToneText(FormatSunStatus(sun), Tone::kMuted);

  BeginDisabledIf(!editable);
  if (SectionHeader("Coordinates", false) && BeginPropertyTable("Coordinates", kPropertyLabelWidth)) {
    bool changed = false;
    // The fields edit copies, so sun still holds the old site when MoveSunToPoint is given the new
    // one.
    double latitude = sun.latitude;
    double longitude = sun.longitude;
    const bool moved = NumberField("Latitude", latitude, {.minimum = -90.0, .maximum = 90.0, .decimals = 4});
    SetItemTooltip("Degrees north of the equator; south is negative.");
    const bool moved_across = NumberField("Longitude", longitude, {.minimum = -180.0, .maximum = 180.0, .decimals = 4});
    SetItemTooltip("Degrees east of Greenwich; west is negative.");
    if (moved || moved_across) {
      sun = application::MoveSunToPoint(sun, latitude, longitude);
      changed = true;
    }
    if (NumberField("UTC offset", sun.utc_offset, {.minimum = -12.0, .maximum = 14.0, .decimals = 2})) {
      // A typed offset may not agree with the named zone, so the name is dropped.
      sun.time_zone.clear();
      changed = true;
    }
    SetItemTooltip("Hours the local clock is ahead of UTC, including summer time.");
    if (IntegerField("Year", sun.year, {.minimum = 1, .maximum = 9999})) {
      // The day is fitted to the new year before the offset is refreshed: 29 February 2024 moved
      // to 2023 becomes 28 February.
      sun.day = std::min(sun.day, application::DaysInMonth(sun.year, sun.month));
      sun.RefreshUtcOffset();
      changed = true;
    }
    EndPropertyTable();
    if (changed) {
      sun = application::FollowRealSun(sun);
      edit.committed = true;
    }
  }
  EndDisabledIf();
}

void ImSun::DrawByHand(const application::PresentationState& presentation, Edit& edit) {
  const bool editable = presentation.editable;
  BeginDisabledIf(!editable);
  if (BeginPropertyTable("Sun angles", kPropertyLabelWidth)) {
    // The limit is 359.9, the largest value with one decimal below 360, because BringIntoRange
    // treats 360 itself as out of range.
    edit.committed |= NumberField("Azimuth", edit.sun.azimuth, {.minimum = 0.0, .maximum = 359.9, .decimals = 1});
    SetItemTooltip("Compass bearing toward the sun in degrees: 90 is east, 180 is south.");
    edit.committed |= NumberField("Elevation", edit.sun.elevation, {.minimum = 0.0, .maximum = 90.0, .decimals = 1});
    SetItemTooltip("Height of the sun above the horizon in degrees.");
    EndPropertyTable();
  }
  EndDisabledIf();
  SectionSpacing();
  if (DrawSunDials(edit.sun, editable)) {
    edit.sun.shadows = true;
    edit.live = true;
  }
}

// Live wins over committed, so a frame that is still dragging only previews. Settings that fail
// IsValid are neither previewed nor committed, and pending_ therefore only ever holds a valid sun.
void ImSun::Send(const application::PresentationState& presentation, const Edit& edit,
                 std::vector<application::Action>& actions) {
  const bool valid = edit.sun.IsValid();
  if (edit.live && valid) {
    pending_ = edit.sun;
    pending_serial_ = presentation.model_serial;
    actions.emplace_back(application::PreviewSunAction{.sun = edit.sun});
  } else if (edit.committed && valid) {
    // Nothing is lost by this reset: edit.sun was built on the pending sun and already contains
    // the drag.
    pending_.reset();
    actions.emplace_back(application::SetSunAction{.sun = edit.sun});
  } else if (pending_ && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    // Nothing changed in this frame and the button is up, so the drag has ended. A handle held
    // still with the button down stays pending.
    actions.emplace_back(application::SetSunAction{.sun = *pending_});
    pending_.reset();
  }
}

}  // namespace gui::detail
