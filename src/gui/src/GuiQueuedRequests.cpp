// Commands and searches the program queues for the interface (automation), run with the next frame's presentation.
#include <fmt/format.h>

#include "application/commands/CommandSearch.h"
#include "detail/GuiData.h"

namespace gui {

// RequestCommandRun and RequestCommandSearch each clear the other's queued entry, so of two
// requests made between frames the later one is answered.
void Gui::Data::RunQueuedRequests(const application::PresentationState& presentation,
                                  std::vector<application::Action>& actions) {
  if (pending_search) {
    command_result =
        CommandOutcome{.text = application::SearchCommands(registry, presentation, *pending_search, custom_shortcuts),
                       .success = true};
    pending_search.reset();
  }
  if (!pending_run) return;
  std::string title;
  // An id the registry does not know leaves the title empty; the outcome then rests on what Run
  // returns.
  if (const application::Command* command = registry.Find(*pending_run)) title = command->describe(presentation).title;
  const std::expected<void, std::string> ran = registry.Run(*pending_run, presentation, actions);
  command_result = ran ? CommandOutcome{.text = fmt::format("Ran {} ({})", *pending_run, title), .success = true}
                       : CommandOutcome{.text = ran.error(), .success = false};
  // Cleared last, because the result text above still reads the queued id.
  pending_run.reset();
}

void Gui::RequestCommandRun(std::string command_id) {
  data_->pending_run = std::move(command_id);
  data_->pending_search.reset();
  // Dropping the old result lets a caller poll CommandResult: it stays empty until
  // RunQueuedRequests has answered this request.
  data_->command_result.reset();
}

void Gui::RequestCommandSearch(std::string query) {
  data_->pending_search = std::move(query);
  data_->pending_run.reset();
  data_->command_result.reset();
}

const std::optional<CommandOutcome>& Gui::CommandResult() const {
  return data_->command_result;
}

}  // namespace gui
