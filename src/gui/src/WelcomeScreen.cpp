// The Welcome screen: the ways to begin, the tip card after a sample opened, and its link notices.
#include "detail/WelcomeScreen.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>

#include "application/camera/ViewportFraming.h"
#include "application/presentation/PresentationState.h"
#include "gui/ModalDialog.h"
#include "gui/OpenInBrowser.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Runs the modal that offers the ways to begin, then follows a chosen sample until its tip can be
// shown. Open and Dismiss only record requests; Draw acts on them, and closes the dialog once
// ReportChoice has set choice_reported_, which also limits a frame to one choice. Choosing a
// sample stores its tip and the current model serial. UpdateTip watches that serial to learn
// whether the sample arrived, and DrawTip shows the card until it is closed or another model
// replaces the sample.
constexpr char kWelcomeTitle[] = "Welcome to Quarvel";
constexpr float kPanelWidth = 290.0f;
constexpr float kMargin = 28.0f;
// How many frames UpdateTip waits for a first sign of loading before it drops the tip.
constexpr int32_t kTipPatienceFrames = 30;

// The order matters: WelcomeUnitPreset returns an index into this table, and its fallback, the
// literal 2, means Meters. Each lengthUnit occurs once, so a search has at most one match.
const std::array<UnitPreset, 6> kUnitPresets = {{
    {"Millimeters", {.lengthUnit = 2, .decimals = 0, .showSuffix = true}},
    {"Centimeters", {.lengthUnit = 3, .decimals = 1, .showSuffix = true}},
    {"Meters", {.lengthUnit = 4, .decimals = 3, .showSuffix = true}},
    {"Inches", {.lengthUnit = 0, .decimals = 2, .showSuffix = true}},
    {"Feet", {.lengthUnit = 1, .decimals = 2, .showSuffix = true}},
    {"Yards", {.lengthUnit = 5, .decimals = 3, .showSuffix = true}},
}};

// Blends each channel in a straight line: from 0.1 toward 0.6 by 0.18 gives 0.19. The result is
// opaque whatever the alpha of the two roles.
ImVec4 Mix(theme::Role from, theme::Role toward, float amount) {
  const ImVec4 a = theme::GetColorVec4(from);
  const ImVec4 b = theme::GetColorVec4(toward);
  return {a.x + (b.x - a.x) * amount, a.y + (b.y - a.y) * amount, a.z + (b.z - a.z) * amount, 1.0f};
}

std::string UserGuideAddress() {
  return fmt::format("https://{}/docs/user-guide/first-model/", kMakerSite);
}

// A text cut with an ellipsis to end before `right`.
// In the current text colour.
void ClippedText(ImDrawList& list, ImVec2 at, float right, std::string_view text) {
  // Both ends of the text are passed, so the view needs no terminating zero; the final null lets
  // Dear ImGui measure the text itself.
  ImGui::RenderTextEllipsis(&list, at, {right, at.y + ImGui::GetFontSize()}, right, right, text.data(),
                            text.data() + text.size(), nullptr);
}

// One clickable card of the choices; true in the frame it is clicked.
bool DrawWelcomeCard(std::string_view key, std::string_view title, std::string_view description) {
  // The key must be unique within the window, because each card uses the same button label inside
  // this scope.
  ImGui::PushID(key.data(), key.data() + key.size());
  const float font = ImGui::GetFontSize();
  // Two lines of text plus 8 above, 2 between and 8 below. With a font size of 14 the card is 46
  // high.
  const ImVec2 size = {ImGui::GetContentRegionAvail().x, font * 2.0f + 18.0f};
  // The button is submitted first because it supplies the size and state that the painting needs.
  // The queries below refer to the last item, so no other item may come between.
  const bool clicked = ImGui::InvisibleButton("Card", size);
  const bool hovered = ImGui::IsItemHovered();
  const bool held = ImGui::IsItemActive();
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const float rounding = ImGui::GetStyle().FrameRounding;
  list.AddRectFilled(min, max,
                     theme::GetColorU32(held ? theme::Role::kControlPressed
                                             : (hovered ? theme::Role::kControlHovered : theme::Role::kControl)),
                     rounding);
  list.AddRect(min, max, theme::GetColorU32(hovered ? theme::Role::kBorder : theme::Role::kBorderQuiet), rounding);
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kText));
  ClippedText(list, {min.x + 12, min.y + 8}, max.x - 12, title);
  ImGui::PopStyleColor();
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kTextMuted));
  ClippedText(list, {min.x + 12, min.y + font + 10}, max.x - 12, description);
  ImGui::PopStyleColor();
  // The card paints itself, so the outline for keyboard navigation has to be drawn here as well.
  ImGui::RenderNavHighlight({min, max}, ImGui::GetItemID());
  if (hovered) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // The 24 is the inset of 12 on both sides. The tooltip appears only when the description was
    // cut off.
    if (ImGui::CalcTextSize(description.data(), description.data() + description.size()).x > size.x - 24) {
      ImGui::SetTooltip("%.*s", static_cast<int>(description.size()), description.data());
    }
  }
  ImGui::PopID();
  return clicked;
}

void Header(const char* text) {
  // Passing the text through "%s" keeps a percent sign in it from being read as a format.
  ImGui::TextColored(theme::GetColorVec4(theme::Role::kTextMuted), "%s", text);
}

}  // namespace

std::span<const UnitPreset> WelcomeUnitPresets() {
  return kUnitPresets;
}

// Only the length unit is compared, so centimeters with 4 decimals still give index 1. A unit
// outside the table gives 2, Meters.
int32_t WelcomeUnitPreset(const units::UnitSettings& settings) {
  const auto found = std::ranges::find_if(
      kUnitPresets, [&](const UnitPreset& preset) { return preset.units.lengthUnit == settings.lengthUnit; });
  return found == kUnitPresets.end() ? 2 : static_cast<int32_t>(found - kUnitPresets.begin());
}

// Asks for a new document only when the units would change and the open one holds nothing to lose:
// it is unmodified, unnamed and still the model from when the screen opened at startup. If one
// condition fails, the current model stays.
bool StartModelingMakesNewDocument(const StartModelingState& state) {
  return state.units_differ && state.can_make_document && !state.modified && !state.named && state.shown_at_startup &&
         state.model_unchanged_since_open;
}

bool IsWelcomeTopModal() {
  ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
  // Only the start of the name is compared, so a title followed by an ID suffix also matches.
  return modal != nullptr && std::string_view(modal->Name).starts_with(kWelcomeTitle);
}

WelcomeScreen::WelcomeScreen(std::span<const application::SampleModel> samples) : samples_(samples) {}

void WelcomeScreen::Open(bool at_startup) {
  open_requested_ = true;
  requested_at_startup_ = at_startup;
  // Clears a dismissal left from before, which would otherwise cancel this new request in Draw.
  dismiss_requested_ = false;
}

void WelcomeScreen::Dismiss() {
  // With the screen neither open nor waiting, the call does nothing. Otherwise Draw consumes the
  // flag: a waiting screen is cancelled without a report, an open one closes with choice 1.
  if (open_requested_ || open_) dismiss_requested_ = true;
}

// While known is false, DrawChoices leaves the checkbox out.
void WelcomeScreen::SetShowOnStartup(bool show, bool known) {
  show_on_startup_ = show;
  show_on_startup_known_ = known;
}

void WelcomeScreen::SetCommunityUrl(std::string_view address) {
  if (community_url_ != address) community_url_ = address;
}

void WelcomeScreen::ChooseSample(const application::SampleModel& sample,
                                 const application::PresentationState& presentation, int32_t frame,
                                 std::vector<application::Action>& actions) {
  if (choice_reported_) return;
  tip_title_ = sample.title;
  tip_text_ = sample.hint;
  // The serial from before the load is the baseline: UpdateTip takes a different one as the sign
  // that the sample arrived. A sample with an empty hint never gets a tip, because the tip methods
  // test tip_text_.
  model_serial_at_choice_ = presentation.model_serial;
  frame_at_choice_ = frame;
  load_seen_ = false;
  tip_active_ = false;
  actions.emplace_back(application::OpenSampleAction{.sample = std::string(sample.id)});
  // Must come after the action, since it sets the flag that makes this method return early.
  ReportChoice(0, actions);
}

// A sample is reported as 0, opening, importing or a dismissal as 1, and starting to model as 2.
// Later calls in the same frame do nothing.
void WelcomeScreen::ReportChoice(int32_t choice, std::vector<application::Action>& actions) {
  if (choice_reported_) return;
  actions.emplace_back(application::ReportWelcomeChoiceAction{.choice = choice});
  choice_reported_ = true;
}

void WelcomeScreen::StartModeling(const application::PresentationState& presentation,
                                  std::vector<application::Action>& actions) {
  const StartModelingState state{.units_differ = new_model_units_ != presentation.units,
                                 .can_make_document = presentation.session_idle,
                                 .modified = presentation.modified,
                                 .named = !presentation.document_name.empty(),
                                 .shown_at_startup = shown_at_startup_,
                                 .model_unchanged_since_open = presentation.model_serial == model_serial_at_open_};
  if (StartModelingMakesNewDocument(state)) actions.emplace_back(application::NewDocumentAction{});
  // Reported even when no new document is requested, because this is what closes the screen.
  ReportChoice(2, actions);
}

void WelcomeScreen::DrawLeftPanel() {
  const ImVec2 origin = ImGui::GetWindowPos();
  const float height = ImGui::GetWindowHeight();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImU32 top = ImGui::ColorConvertFloat4ToU32(Mix(theme::Role::kWindow, theme::Role::kBrand, 0.18f));
  const ImU32 bottom = ImGui::ColorConvertFloat4ToU32(Mix(theme::Role::kWindow, theme::Role::kBrand, 0.03f));
  // The corners run clockwise from the top left, so this order gives a vertical gradient.
  list.AddRectFilledMultiColor(origin, {origin.x + kPanelWidth, origin.y + height}, top, top, bottom, bottom);
  list.AddLine({origin.x + kPanelWidth, origin.y}, {origin.x + kPanelWidth, origin.y + height},
               theme::GetColorU32(theme::Role::kBorderQuiet));
  const ImVec2 logo_at = {origin.x + kMargin, origin.y + 40};
  const float logo_height = DrawLogo(list, logo_at, 200.0f);
  ImGui::SetCursorScreenPos(logo_at);
  // Reserves the logo's area in the layout, so the tagline starts 20 below it.
  ImGui::Dummy({200.0f, logo_height + 20.0f});
  ImGui::PushFont(theme::Font(theme::FontFace::kRegular, 16.0f));
  // The wrap position counts from the window's left edge, so the text runs from 28 to 262.
  ImGui::PushTextWrapPos(kPanelWidth - kMargin);
  ImGui::SetCursorPosX(kMargin);
  ImGui::TextUnformatted("3D modeling that is quick to learn and precise to use.");
  ImGui::PopTextWrapPos();
  ImGui::PopFont();
  const float tagline_end = ImGui::GetCursorPosY();

  struct LinkRow {
    const char* label;
    const char* text;
    std::string tooltip;
    std::string address;
  };
  std::vector<LinkRow> rows = {{"New to Quarvel?", "Build your first model",
                                fmt::format("Opens the user guide on {} in your browser.", kMakerSite),
                                UserGuideAddress()}};
  if (!community_url_.empty()) {
    rows.push_back({"Questions or ideas?", "Join the community on Discord",
                    "Opens Quarvel's Discord server in your browser.", community_url_});
  }
  const float row_height = ImGui::GetFontSize() * 2.0f + ImGui::GetStyle().ItemSpacing.y;
  // Computed anew on each call because the loop below may drop a row. With a height of 500 and
  // rows 36 high, two rows start at 386 and one at 436. One row always remains, so the unsigned
  // size minus one cannot wrap.
  auto block_top = [&] {
    return height - kMargin - row_height * static_cast<float>(rows.size()) -
           14.0f * static_cast<float>(rows.size() - 1);
  };
  while (rows.size() > 1 && block_top() < tagline_end + 14.0f) rows.pop_back();
  float y = block_top();
  for (const LinkRow& row : rows) {
    ImGui::SetCursorPos({kMargin, y});
    ImGui::TextColored(ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled), "%s", row.label);
    ImGui::SetCursorPosX(kMargin);
    // A click that opens the link clears an older failure notice; frames without a click leave it
    // standing.
    switch (TextLink(row.text, row.address)) {
      case LinkClick::kOpened:
        link_notice_.clear();
        break;
      case LinkClick::kFailed:
        NoteLinkFailure(row.address);
        break;
      case LinkClick::kNone:
        break;
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", row.tooltip.c_str());
    y += row_height + 14.0f;
  }
}

void WelcomeScreen::NoteLinkFailure(std::string_view address) {
  link_notice_ = fmt::format("Could not open {}: no web browser could be started.", address);
}

void WelcomeScreen::DrawChoices(const application::PresentationState& presentation,
                                std::vector<application::Action>& actions) {
  ImGui::PushFont(theme::Font(theme::FontFace::kBold, 20.0f));
  ImGui::TextUnformatted(kWelcomeTitle);
  ImGui::PopFont();
  ImGui::Spacing();
  if (!samples_.empty()) {
    Header("Explore a sample model, opened as your own untitled copy");
    for (const application::SampleModel& sample : samples_) {
      if (DrawWelcomeCard(sample.id, sample.title, sample.description)) {
        ChooseSample(sample, presentation, ImGui::GetFrameCount(), actions);
      }
    }
    ImGui::Spacing();
  }
  Header("Open your own");
  // The card comes first in the condition so that it is drawn even after a choice in the same
  // frame; with the operands swapped it would vanish for that frame.
  if (DrawWelcomeCard("open", "Open a file...", "A Quarvel project (.qrvl) or a SketchUp model (.skp)") &&
      !choice_reported_) {
    actions.emplace_back(application::RequestOpenAction{});
    ReportChoice(1, actions);
  }
  // Offered only where importing works.
  if (presentation.import_enabled &&
      DrawWelcomeCard("import", "Import a model...",
                      "SketchUp, COLLADA, glTF, OBJ, FBX or STL, placed in the open model") &&
      !choice_reported_) {
    actions.emplace_back(application::RequestImportAction{});
    ReportChoice(1, actions);
  }
  ImGui::Spacing();
  Header("Or start from scratch in an empty model");
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Units");
  // The offset counts from the window's edge, so the padding is added to place the combo 92 from
  // the content's start.
  ImGui::SameLine(92.0f + ImGui::GetStyle().WindowPadding.x);
  ImGui::SetNextItemWidth(-1);
  const int32_t current = WelcomeUnitPreset(new_model_units_);
  if (ImGui::BeginCombo("##Units", kUnitPresets[static_cast<size_t>(current)].label)) {
    for (size_t index = 0; index < kUnitPresets.size(); ++index) {
      if (ImGui::Selectable(kUnitPresets[index].label, static_cast<int32_t>(index) == current)) {
        // Replaces the whole setting, decimals and suffix included, even when the current row is
        // picked again. The screen stays open; StartModeling later compares these units with the
        // open model's.
        new_model_units_ = kUnitPresets[index].units;
        actions.emplace_back(application::SetNewModelUnitsAction{.units = new_model_units_});
      }
    }
    ImGui::EndCombo();
  }
  if (ImGui::IsItemHovered()) {
    ImGui::SetTooltip("New models start in these units. Quarvel remembers the choice, as Model Settings does.");
  }
  const float bottom = ImGui::GetWindowHeight() - kMargin - ImGui::GetFrameHeight();
  // Keeps the last row at the window's bottom unless the content reaches further. With a height of
  // 500 and a frame height of 24 it sits at 448, but content ending at 470 pushes it there.
  ImGui::SetCursorPosY(std::max(bottom, ImGui::GetCursorPosY()));
  if (show_on_startup_known_) {
    bool show = show_on_startup_;
    if (ImGui::Checkbox("Show on startup", &show)) {
      // Updates the local state at once, so the box shows the new value on the next frame without
      // waiting for the action to take effect.
      SetShowOnStartup(show, true);
      actions.emplace_back(application::SetShowWelcomeAction{.show = show});
    }
    // 1.86 has no hover delay flag; the time over the item stands in for it.
    if (ImGui::IsItemHovered() && ImGui::GetCurrentContext()->HoveredIdTimer > 0.5f)
      ImGui::SetTooltip("Help > Welcome Screen shows it again.");
    ImGui::SameLine();
  }
  constexpr char kStart[] = "Start modeling";
  const float button_width = ImGui::CalcTextSize(kStart).x + ImGui::GetStyle().FramePadding.x * 4.0f;
  // Aligns the button to the right margin, with or without the checkbox on the same row.
  ImGui::SetCursorPosX(ImGui::GetWindowWidth() - kMargin - button_width);
  if (StyledButton(kStart, ButtonStyle::kPrimary, {button_width, 0}) && !choice_reported_) {
    StartModeling(presentation, actions);
  }
}

void WelcomeScreen::Draw(const application::PresentationState& presentation,
                         std::vector<application::Action>& actions) {
  // Waits until no popup of any kind is open. The request stays set meanwhile, so each later call
  // tries again.
  if (open_requested_ && ImGui::GetTopMostPopupModal() == nullptr &&
      ImGui::GetCurrentContext()->OpenPopupStack.empty()) {
    open_requested_ = false;
    if (dismiss_requested_) {
      dismiss_requested_ = false;
    } else {
      // These snapshots belong to the opening: StartModeling compares the serial to see whether
      // the model changed while the screen was up.
      new_model_units_ = presentation.new_model_units;
      model_serial_at_open_ = presentation.model_serial;
      shown_at_startup_ = requested_at_startup_;
      ImGui::OpenPopup(kWelcomeTitle);
    }
  }
  const ImVec2 work = ImGui::GetMainViewport()->WorkSize;
  // Without padding the left panel can paint up to the window's edges. The pop directly after the
  // dialog's construction keeps the content from inheriting it.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  // The size shrinks with the work area: 1280 by 480 gives a dialog of 800 by 480.
  ModalDialog dialog(kWelcomeTitle, {.windowFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                                    ImGuiWindowFlags_NoSavedSettings,
                                     .size = ImVec2{std::min(800.0f, work.x), std::min(500.0f, work.y)}});
  ImGui::PopStyleVar();
  open_ = dialog.IsOpen();
  if (!open_) return;
  // The flag covers a single frame, so it is cleared before anything that may report.
  choice_reported_ = false;
  // Taking the dismissal first sets choice_reported_, so clicks and keys later in this frame are
  // ignored.
  if (std::exchange(dismiss_requested_, false)) ReportChoice(1, actions);
  DrawLeftPanel();
  ImGui::SetCursorScreenPos({ImGui::GetWindowPos().x + kPanelWidth, ImGui::GetWindowPos().y});
  // A child without a border ignores the padding unless AlwaysUseWindowPadding is given, as it is
  // below.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {kMargin, 24});
  if (ImGui::BeginChild("Choices", {0, 0}, false, ImGuiWindowFlags_AlwaysUseWindowPadding)) {
    DrawChoices(presentation, actions);
    // Read after the cards, so a click wins over a key in the same frame. Cancelling has the same
    // effect as accepting: both start modeling.
    const DialogChoice keys = dialog.Keys({.accept = "Start modeling", .enterAccepts = true, .cancel = "Cancel"});
    if ((keys.accept || keys.cancel) && !choice_reported_) StartModeling(presentation, actions);
  }
  // EndChild is needed whatever BeginChild returned.
  ImGui::EndChild();
  ImGui::PopStyleVar();
  if (choice_reported_) dialog.Close();
}

void WelcomeScreen::UpdateTip(const application::PresentationState& presentation, int32_t frame) {
  if (!tip_text_.empty() && !tip_active_) {
    // The tip waits while it has text but is not active. A new serial with loading finished means
    // the model is in place; its serial is then kept to recognise a later replacement.
    if (presentation.model_serial != model_serial_at_choice_ && !presentation.loading) {
      sample_model_serial_ = presentation.model_serial;
      tip_active_ = true;
      scenes_requested_ = true;
    } else if (presentation.loading || presentation.save_prompt_pending) {
      // After loading or a save prompt was seen, the first frame with neither and with the old
      // serial drops the tip. If neither was ever seen, a sample chosen at frame 100 loses its tip
      // at frame 131.
      load_seen_ = true;
    } else if (load_seen_ || frame - frame_at_choice_ > kTipPatienceFrames) {
      // The open failed or was cancelled.
      tip_text_ = {};
    }
  }
  // Another serial means that a different model has replaced the sample, so its tip no longer
  // applies.
  if (tip_active_ && presentation.model_serial != sample_model_serial_) {
    tip_text_ = {};
    tip_active_ = false;
  }
}

bool WelcomeScreen::TipShowing(const application::PresentationState& presentation) const {
  // The serial is compared again here, so the tip stays hidden for a newer presentation that
  // UpdateTip has not seen yet.
  return !tip_text_.empty() && tip_active_ && presentation.model_serial == sample_model_serial_;
}

bool WelcomeScreen::TakeScenesRequest() {
  // Reading the request clears it, so each arrival of a sample yields true once.
  return std::exchange(scenes_requested_, false);
}

void WelcomeScreen::DrawTip(const application::PresentationState& presentation,
                            const application::ViewportRect& viewport) {
  if (!TipShowing(presentation)) return;
  // Leaves 16 free on both sides: a viewport 400 wide gives 368, one of 1000 gives 380, and one of
  // 32 or less gets no card.
  const float width = std::min(viewport.width - 32.0f, 380.0f);
  if (width <= 0.0f) return;
  const ImVec2 origin = ImGui::GetMainViewport()->Pos;
  // The viewport rectangle is relative to the main viewport, so its origin is added. The pivot {1,
  // 1} pins the bottom right corner, and the card grows upward with its text.
  ImGui::SetNextWindowPos(
      {origin.x + viewport.x + viewport.width - 16.0f, origin.y + viewport.y + viewport.height - 16.0f},
      ImGuiCond_Always, {1.0f, 1.0f});
  ImGui::SetNextWindowSize({width, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {16, 14});
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                      ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
  if (ImGui::Begin("##SampleTip", nullptr, kFlags)) {
    ImGui::PushFont(theme::Font(theme::FontFace::kBold, ImGui::GetFontSize()));
    ImGui::Text("Explore the %.*s", static_cast<int>(tip_title_.size()), tip_title_.data());
    ImGui::PopFont();
    ImGui::Spacing();
    // Zero wraps at the right edge of the window's content.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(tip_text_.data(), tip_text_.data() + tip_text_.size());
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    if (ImGui::Button("Got it")) {
      // The text must go too: with only the active flag cleared, UpdateTip would find waiting text
      // and a changed serial, and show the card again.
      tip_text_ = {};
      tip_active_ = false;
    }
  }
  ImGui::End();
  ImGui::PopStyleVar();
}

}  // namespace gui::detail
