// What the outliner panel, the presentation and context navigation share: a container's label, whether an
// occurrence is selected, and the selection a click on an outliner item makes.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "application/selection/OutlinerSelectionMode.h"
#include "model/InstancePath.h"
#include "model/ModelError.h"
#include "tools/Selection.h"

namespace model {
class Entity;
class Model;
}  // namespace model

namespace application {

// How a click changes the selection when the item lies in the selection's context; any other value only moves
// the selection to the item's context.
// A group's or component instance's name, else its definition's (instances), else "Group" or "Component"; empty
// for anything else or a dead handle.
std::string GetContainerLabel(const model::Entity& element);

// Whether the last step of a leafless, non-root path is selected in the selection of its parent context.
bool IsContainerSelected(const tools::Selection& selection, const model::InstancePath& path);

// The selection after a click on the outliner item of `target` (a leafless path with at least one step); the
// selection passed in is left as it was.
[[nodiscard]] std::expected<tools::Selection, model::ModelError> SelectOutlinerTarget(const model::Model& model,
                                                                                      const tools::Selection& selection,
                                                                                      const model::InstancePath& target,
                                                                                      OutlinerSelectionMode mode);

}  // namespace application
