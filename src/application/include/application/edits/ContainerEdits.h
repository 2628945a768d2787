// Making groups and components from the selection, exploding them, and making component instances unique. The
// bodies take the selected elements the handler copied; every error is code 5.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/document/DocumentError.h"
#include "model/ComponentInstance.h"
#include "model/DrawingElement.h"
#include "tools/EditContext.h"

namespace model {
class Model;
}  // namespace model

namespace application {

// The live component instances among `elements`, in their order.
std::vector<model::ComponentInstance> SelectedComponentInstances(std::span<const model::DrawingElement> elements);

// One "Explode" operation over the selected groups and instances; the selection becomes the other selected
// elements followed by what came out of the containers.
std::expected<void, document::DocumentError> ExplodeSelection(model::Model& model, tools::EditContext& context,
                                                              std::span<const model::DrawingElement> elements);

// One "Make Unique" operation over the selected instances; the selection stays.
std::expected<void, document::DocumentError> MakeSelectionUnique(model::Model& model,
                                                                 std::span<const model::DrawingElement> elements);

// Some live component definition has exactly this name.
bool HasDefinitionNamed(const model::Model& model, std::string_view name);
// "Component#" and the first number from 1 that no definition's name uses.
std::string DefaultComponentName(const model::Model& model);
// The name trimmed of spaces, tabs, line feeds and carriage returns. Fails with "Select geometry to make a
// component" unless the selection lies in the active context, "Enter a component name" when nothing is left, and
// "A component with that name already exists".
std::expected<std::string, document::DocumentError> CheckComponentName(const model::Model& model,
                                                                       const tools::EditContext& context,
                                                                       std::string_view typed_name);

// One "Make Group" or "Make Component" operation in the active context, then the new container alone is selected.
std::expected<void, document::DocumentError> MakeGroupFromSelection(model::Model& model, tools::EditContext& context,
                                                                    std::span<const model::DrawingElement> elements);
std::expected<void, document::DocumentError> MakeComponentFromSelection(model::Model& model,
                                                                        tools::EditContext& context,
                                                                        std::span<const model::DrawingElement> elements,
                                                                        std::string name);

}  // namespace application
