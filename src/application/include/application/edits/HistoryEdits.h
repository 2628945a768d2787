// Undo and redo of named model operations, and the model's unit settings.
#pragma once

#include <cstdint>
#include <expected>

#include "application/document/DocumentError.h"
#include "foundation/units/UnitSettings.h"

namespace model {
class Model;
}  // namespace model

namespace application {

enum class HistoryDirection : uint32_t {
  kUndo = 0,
  kRedo = 1,
};

// Whether the model names an operation in that direction (never while an operation is active).
bool HasHistoryStep(const model::Model& model, HistoryDirection direction);

// Undoes or redoes one operation.
std::expected<void, document::DocumentError> StepHistory(model::Model& model, HistoryDirection direction);

// Whether the settings differ from the model's; invalid settings fail.
std::expected<bool, document::DocumentError> CheckUnitSettings(const model::Model& model,
                                                               const units::UnitSettings& settings);

// One "Change model units" operation.
std::expected<void, document::DocumentError> ChangeModelUnits(model::Model& model, const units::UnitSettings& settings);

}  // namespace application
