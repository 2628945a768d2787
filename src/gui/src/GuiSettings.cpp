// The settings the program hands the interface: preferences, theme, the environment, recovery files, usage
// statistics, update checks and the feedback sender.
#include <utility>

#include "detail/GuiData.h"
#include "foundation/feedback/FeedbackSender.h"
#include "services/preferences/Preferences.h"
#include "services/updates/UpdateService.h"

namespace gui {

// An unchanged value queues nothing. A change sends mode and backdrop along with it, so the action
// describes the whole environment.
void EnvironmentSettings::SetShading(int32_t value, std::vector<application::Action>& actions) {
  if (value == shading) return;
  shading = value;
  actions.emplace_back(application::SetEnvironmentAction{.mode = mode, .backdrop = backdrop, .shading = shading});
}

EnvironmentSettings Gui::Environment() const {
  return data_->environment;
}

void Gui::ApplyPreferences(const preferences::UserPreferences& preferences) {
  Data& data = *data_;
  // Without a stored environment the current values stay. No action is queued here, unlike in
  // SetShading.
  if (preferences.environment) {
    data.environment.shading = preferences.environment->pbr ? 1 : 0;
    data.environment.mode = static_cast<int32_t>(preferences.environment->backdrop);
    data.environment.backdrop = preferences.environment->studioColor;
  }
  data.custom_shortcuts = preferences.shortcuts;
  // A missing address clears the field, and a missing showWelcome below counts as true; neither
  // keeps its earlier value.
  data.feedback.SetEmail(preferences.feedbackEmail.value_or(""));
  data.recovery_files = preferences.recoveryFiles;
  data.welcome.SetShowOnStartup(preferences.showWelcome.value_or(true), true);
  if (preferences.theme && *preferences.theme != data.theme_mode) {
    data.theme_mode = *preferences.theme;
    // Only marks the change: NewFrame applies the theme before it starts the next frame, so the
    // style does not change halfway through one.
    data.reapply_theme = true;
  }
}

void Gui::SetRecoveryFiles(std::optional<bool> on) {
  data_->recovery_files = on;
}

void Gui::SetUsageStatistics(std::optional<bool> on) {
  data_->usage_statistics = on;
}

void Gui::SetUpdateService(std::unique_ptr<updates::UpdateService> service) {
  data_->updates.SetService(std::move(service));
}

void Gui::SetFeedbackSender(std::unique_ptr<feedback::FeedbackSender> sender, std::string platform) {
  Data& data = *data_;
  // Removing the command first keeps a repeated call from adding it twice, and a null sender
  // leaves it out. The sender is tested before Configure takes it over.
  data.registry.Remove("help.feedback");
  if (sender) data.registry.Add(detail::MakeFeedbackCommand(data.CommandContext()));
  data.feedback.Configure(std::move(sender), std::move(platform));
}

void Gui::SetSystemTheme(bool light) {
  if (light == data_->system_light) return;
  // A fixed light or dark mode is unaffected: NewFrame looks at this value only in the system
  // mode.
  data_->system_light = light;
  data_->reapply_theme = true;
}

}  // namespace gui
