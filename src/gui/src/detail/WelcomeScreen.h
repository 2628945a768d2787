// The Welcome screen: the four ways to begin (a sample opened as an untitled copy, a file of one's own, an import,
// an empty model in chosen units), and the tip card shown once a chosen sample has opened.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/actions/Action.h"
#include "application/samples/SampleModels.h"
#include "foundation/units/UnitSettings.h"

namespace application {
struct PresentationState;
struct ViewportRect;
}  // namespace application

namespace gui::detail {

// The maker's site until a real one exists; reserved for examples.
inline constexpr char kMakerSite[] = "quarvel.example";

struct UnitPreset {
  const char* label;
  units::UnitSettings units;
};
// Millimeters, Centimeters, Meters, Inches, Feet, Yards, each with its usual decimals.
std::span<const UnitPreset> WelcomeUnitPresets();
// The preset of the settings' unit, whatever the decimals.
int32_t WelcomeUnitPreset(const units::UnitSettings& settings);

// "Start modeling" replaces the untouched start-up model when the chosen units differ from its own.
struct StartModelingState {
  bool units_differ = false;
  bool can_make_document = false;
  bool modified = false;
  bool named = false;
  bool shown_at_startup = false;
  bool model_unchanged_since_open = false;
};
[[nodiscard]] bool StartModelingMakesNewDocument(const StartModelingState& state);

class WelcomeScreen {
 public:
  explicit WelcomeScreen(std::span<const application::SampleModel> samples = application::GetSampleModels());

  void Open(bool at_startup);
  [[nodiscard]] bool IsRequested() const { return open_requested_; }
  // A dropped file closes the screen (or its waiting request).
  void Dismiss();
  void SetShowOnStartup(bool show, bool known);
  [[nodiscard]] bool ShowOnStartup() const { return show_on_startup_known_ ? show_on_startup_ : true; }
  void SetCommunityUrl(std::string_view address);
  void Draw(const application::PresentationState& presentation, std::vector<application::Action>& actions);

  // Follows the opening of a chosen sample; `frame` is the interface's frame count.
  void UpdateTip(const application::PresentationState& presentation, int32_t frame);
  void DrawTip(const application::PresentationState& presentation, const application::ViewportRect& viewport);
  [[nodiscard]] bool TipShowing(const application::PresentationState& presentation) const;
  // True once, right after the sample was installed.
  bool TakeScenesRequest();
  // Why the last link clicked did not open, for the status line; empty when it did or after a clear.
  [[nodiscard]] const std::string& LinkNotice() const { return link_notice_; }
  void ClearLinkNotice() { link_notice_.clear(); }
  // No web browser could be started for the address.
  void NoteLinkFailure(std::string_view address);
  [[nodiscard]] bool IsOpen() const { return open_; }
  // What a click on a sample card does, for the screen and its tests.
  void ChooseSample(const application::SampleModel& sample, const application::PresentationState& presentation,
                    int32_t frame, std::vector<application::Action>& actions);

 private:
  // Once per showing: 0 a sample, 1 a file of one's own, 2 start modelling.
  void ReportChoice(int32_t choice, std::vector<application::Action>& actions);
  void StartModeling(const application::PresentationState& presentation, std::vector<application::Action>& actions);
  void DrawLeftPanel();
  void DrawChoices(const application::PresentationState& presentation, std::vector<application::Action>& actions);

  std::span<const application::SampleModel> samples_;
  bool show_on_startup_ = true;
  bool show_on_startup_known_ = false;
  std::string community_url_;
  units::UnitSettings new_model_units_;
  bool open_requested_ = false;
  bool requested_at_startup_ = false;
  uint64_t model_serial_at_open_ = 0;
  bool shown_at_startup_ = false;
  bool open_ = false;
  bool dismiss_requested_ = false;
  bool choice_reported_ = false;
  std::string_view tip_title_;
  std::string_view tip_text_;
  uint64_t model_serial_at_choice_ = 0;
  int32_t frame_at_choice_ = 0;
  bool load_seen_ = false;
  uint64_t sample_model_serial_ = 0;
  bool tip_active_ = false;
  bool scenes_requested_ = false;
  std::string link_notice_;
};

// Whether the top-most open modal is the Welcome screen.
[[nodiscard]] bool IsWelcomeTopModal();

}  // namespace gui::detail
