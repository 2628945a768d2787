// Undoing and redoing named model operations, and checking and changing the model's units.
#include "application/edits/HistoryEdits.h"

#include <optional>
#include <string>

#include "detail/HandlerSupport.h"
#include "model/Model.h"

namespace application {

namespace {

// Steps the model back or forward through its named operations and changes its units.
// HasHistoryStep and StepHistory both learn from StepName whether there is a step, an empty
// optional meaning none in that direction. Settings for a unit change are checked by
// CheckUnitSettings; ChangeModelUnits doesn't repeat that check.
std::optional<std::string> StepName(const model::Model& model, HistoryDirection direction) {
  return direction == HistoryDirection::kUndo ? model.GetUndoName() : model.GetRedoName();
}

}  // namespace

bool HasHistoryStep(const model::Model& model, HistoryDirection direction) {
  return StepName(model, direction).has_value();
}

std::expected<void, document::DocumentError> StepHistory(model::Model& model, HistoryDirection direction) {
  const bool undo = direction == HistoryDirection::kUndo;
  // Read before the step is taken, because the step moves the history and the error message has to
  // name the operation that was tried.
  const std::optional<std::string> name = StepName(model, direction);
  if (!name) {
    return std::unexpected(
        detail::Failed(undo ? "There is no model operation to undo" : "There is no model operation to redo"));
  }
  auto stepped = undo ? model.Undo() : model.Redo();
  if (!stepped) {
    return std::unexpected(
        detail::Failed((undo ? "Could not undo " : "Could not redo ") + *name + ": " + stepped.error().message));
  }
  return {};
}

std::expected<bool, document::DocumentError> CheckUnitSettings(const model::Model& model,
                                                               const units::UnitSettings& settings) {
  if (!settings.IsValid()) return std::unexpected(detail::Failed("Invalid unit settings"));
  // True means there is something to change; settings equal to the model's give false, which is
  // not an error.
  return settings != model.GetUnitSettings();
}

std::expected<void, document::DocumentError> ChangeModelUnits(model::Model& model,
                                                              const units::UnitSettings& settings) {
  auto operation = model.BeginOperation("Change model units");
  if (!operation) return std::unexpected(detail::Failed(operation.error()));
  // A refused change returns here, before the commit is reached.
  if (auto set = model.SetUnitSettings(*operation, settings); !set) return std::unexpected(detail::Failed(set.error()));
  return detail::AsTaskResult(operation->Commit());
}

}  // namespace application
