// The update check's Help entries, its "Update available" panel and its "Check for Updates" dialog.
#include "gui/ImUpdates.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "detail/InformationWindows.h"
#include "gui/ModalDialog.h"
#include "gui/OpenInBrowser.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"
#include "services/updates/UpdateService.h"

namespace gui {
namespace {

// Serves as the popup's identifier as well as its title, so OpenPopup and ModalDialog must both be
// given this same string.
constexpr char kCheckTitle[] = "Check for Updates";
constexpr float kPanelMargin = 12.0f;
constexpr float kPanelMaxWidth = 460.0f;
constexpr float kPanelMinWidth = 240.0f;
constexpr float kDialogWidth = 440.0f;

std::string RunningVersionLine() {
  return std::string("You're using version ") + detail::kVersion + ".";
}

std::string AvailableLine(const std::string& version) {
  return "Quarvel " + version + " is available";
}

}  // namespace

// Constructor and destructor are defined here because unique_ptr needs the complete UpdateService
// to destroy it, and this is where its header is included.
ImUpdates::ImUpdates() = default;
ImUpdates::~ImUpdates() = default;

// A null service switches the feature off: no menu entries, nothing drawn and no due time.
void ImUpdates::SetService(std::unique_ptr<updates::UpdateService> service) {
  service_ = std::move(service);
}

// The callbacks capture this object and use the service without checking it, so entries must be
// dropped once either is gone.
std::vector<MenuEntry> ImUpdates::GetMenuEntries() {
  if (!service_) return {};
  std::vector<MenuEntry> entries;
  entries.emplace_back("Check for Updates...", "", true, [this] {
    service_->CheckNow();
    // The popup is not opened here: Dear ImGui derives its identifier from the window being drawn,
    // which for a menu callback may be the menu. DrawCheckDialog opens it from the place that also
    // draws it.
    open_requested_ = true;
  });
  // The check mark shows the setting as it was when the list was built; the callback reads it
  // again before flipping it.
  entries.push_back(MakeCheckedMenuEntry("Check for Updates Automatically", service_->AutomaticChecks(), true,
                                         [this] { service_->SetAutomaticChecks(!service_->AutomaticChecks()); }));
  return entries;
}

void ImUpdates::Draw(ImVec2 viewport_min, ImVec2 viewport_max) {
  if (!service_) return;
  // Runs before the drawing, so a change it brings shows in this same frame.
  service_->Update();
  DrawUpdateAvailable(viewport_min, viewport_max);
  DrawCheckDialog();
}

double ImUpdates::SecondsUntilDue() const {
  // Infinity drops out of the minimum taken in Gui::RestLimit, so a missing service never wakes
  // the interface.
  return service_ ? service_->SecondsUntilDue() : std::numeric_limits<double>::infinity();
}

void ImUpdates::DrawUpdateAvailable(ImVec2 viewport_min, ImVec2 viewport_max) {
  const std::optional<updates::Release>& offer = service_->Offer();
  if (!offer) return;
  // A view 800 wide leaves 776, capped at 460; one 300 wide gives 276; one 250 wide leaves 226,
  // below the minimum, and shows no panel.
  const float width = std::min(viewport_max.x - viewport_min.x - 2 * kPanelMargin, kPanelMaxWidth);
  // Too narrow to read: the offer waits for a wider view.
  if (width < kPanelMinWidth) return;
  // The pivot {1, 0} pins the panel's top right corner, so it grows to the left and downwards as
  // its content changes.
  ImGui::SetNextWindowPos({viewport_max.x - kPanelMargin, viewport_min.y + kPanelMargin}, ImGuiCond_Always, {1, 0});
  ImGui::SetNextWindowSizeConstraints({0, 0}, {width, viewport_max.y - viewport_min.y});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {18, 14});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, ImGui::GetStyle().PopupRounding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, theme::GetColorVec4(theme::Role::kPopup));
  ImGui::PushStyleColor(ImGuiCol_Border, theme::GetColorVec4(theme::Role::kBorderQuiet));
  // The panel comes up on its own, so it must not take the focus or the keys from what the user is
  // doing. It also stays out of the saved layout.
  constexpr ImGuiWindowFlags kFlags =
      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
      ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
  if (ImGui::Begin("Update available", nullptr, kFlags)) {
    // The answers below may drop the offer; keep what the buttons need.
    const updates::Release release = *offer;
    BoldText(AvailableLine(release.version));
    // Unwrapped: a wrapped line would size this auto-fitting window from its own width, a frame late.
    ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kTextMuted));
    ImGui::TextUnformatted(RunningVersionLine().c_str());
    ImGui::PopStyleColor();
    SectionSpacing();
    if (StyledButton("Download", ButtonStyle::kPrimary)) {
      OpenInBrowser(release.download_url);
      service_->DismissOffer();
    }
    // Opening the notes does not dismiss the offer, so the user can read them and still answer.
    if (!release.notes_url.empty()) {
      ImGui::SameLine();
      if (StyledButton("What's new", ButtonStyle::kNormal)) OpenInBrowser(release.notes_url);
    }
    ImGui::SameLine();
    if (StyledButton("Skip this version", ButtonStyle::kNormal)) service_->SkipOfferedVersion();
    ImGui::SameLine();
    if (StyledButton("Not now", ButtonStyle::kNormal)) service_->DismissOffer();
  }
  // Dear ImGui wants End even when Begin returned false. The pops below must match the two colours
  // and three style variables pushed above.
  ImGui::End();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(3);
}

void ImUpdates::DrawCheckDialog() {
  // The exchange clears the request, so one menu choice opens the dialog once and not again in
  // each frame.
  if (std::exchange(open_requested_, false)) ImGui::OpenPopup(kCheckTitle);
  // Fits a narrow window: a work area 400 wide gives a dialog of 400. The height of 0 below leaves
  // it to the content.
  const float width = std::min(kDialogWidth, ImGui::GetMainViewport()->WorkSize.x);
  ModalDialog dialog(kCheckTitle, {.windowFlags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings,
                                   .size = ImVec2(width, 0),
                                   .closable = true});
  if (!dialog.IsOpen()) {
    // The dialog can also close without its buttons, so the service is told here. The idle check
    // avoids repeating the call in every frame without a dialog.
    if (service_->State() != updates::CheckState::kIdle) service_->CloseDialog();
    return;
  }
  const updates::CheckState state = service_->State();
  const std::optional<updates::Release>& latest = service_->LatestRelease();
  // The state alone does not prove that a release is there. Without one the dialog offers only
  // Close, and latest is not read for the labels.
  const bool available = state == updates::CheckState::kAvailable && latest;
  switch (state) {
    case updates::CheckState::kUpToDate:
      ToneText(std::string("Quarvel ") + detail::kVersion + " is the latest version.", Tone::kNormal);
      break;
    case updates::CheckState::kAvailable:
      if (latest) BoldText(AvailableLine(latest->version));
      ToneText(RunningVersionLine(), Tone::kMuted);
      break;
    case updates::CheckState::kFailed:
      ToneText(service_->FailureMessage(), Tone::kError);
      break;
    // A dialog open while the service is idle shows the checking text rather than an empty body.
    case updates::CheckState::kIdle:
    case updates::CheckState::kChecking:
      ToneText("Checking for updates...", Tone::kNormal);
      break;
  }
  SectionSpacing();
  DialogButtons buttons{.cancel = "Close"};
  if (available) {
    buttons.accept = "Download";
    buttons.enterAccepts = true;
    if (!latest->notes_url.empty()) buttons.extra = "What's new";
  }
  const DialogChoice choice = dialog.Buttons(buttons);
  if (choice.extra) OpenInBrowser(latest->notes_url);
  if (choice.accept) OpenInBrowser(latest->download_url);
  // Comes after both links are opened, since latest may refer to data the service drops on
  // closing. "What's new" alone keeps the dialog open.
  if (choice.accept || choice.cancel) service_->CloseDialog();
}

}  // namespace gui
