// Making groups and components from the selection, exploding containers and making instances unique.
#include "application/edits/ContainerEdits.h"

#include <algorithm>
#include <utility>

#include "application/selection/SelectionChecks.h"
#include "detail/ElementKinds.h"
#include "detail/ModelEdits.h"
#include "model/ComponentDefinition.h"
#include "model/Entities.h"
#include "model/EntityType.h"
#include "model/Group.h"

namespace application {

namespace {

using detail::Failed;

// Selects the new container alone; a refusal leaves the committed operation in the model and its history.
std::expected<void, document::DocumentError> SelectOnlyAfterCommit(
    tools::EditContext& context, std::expected<model::DrawingElement, document::DocumentError> made,
    std::string_view prefix) {
  // A failed operation passes its error on and leaves the selection as it was.
  if (!made) return std::unexpected(std::move(made.error()));
  if (auto selected = context.selection.SelectOnly(*made); !selected) {
    return std::unexpected(detail::PrefixedModelError(prefix, selected.error()));
  }
  return {};
}

}  // namespace

// Groups, other elements and handles that are no longer valid are skipped without an error, so the
// result may be empty. The order of the input is kept. Validity is tested first, before the type
// is read.
std::vector<model::ComponentInstance> SelectedComponentInstances(std::span<const model::DrawingElement> elements) {
  std::vector<model::ComponentInstance> instances;
  for (const model::DrawingElement& element : elements) {
    if (element.IsValid() && element.GetType() == model::EntityType::kComponentInstance) {
      instances.emplace_back(element.GetState(), element.GetId());
    }
  }
  return instances;
}

// Explodes the containers among the elements and selects what they released together with the
// elements that were not containers. The context's selection is replaced only after the whole
// operation has succeeded.
std::expected<void, document::DocumentError> ExplodeSelection(model::Model& model, tools::EditContext& context,
                                                              std::span<const model::DrawingElement> elements) {
  std::vector<model::DrawingElement> containers;
  std::vector<model::DrawingElement> others;
  // Only containers can be exploded; the others are set aside so that they stay selected
  // afterwards.
  for (const model::DrawingElement& element : elements) {
    (detail::IsContainer(element) ? containers : others).push_back(element);
  }
  const model::Entities entities = context.path.GetEntities();
  auto exploded = detail::RunNamedOperation(
      model, "Explode", "Could not explode: ",
      [&](const model::ModelOperation& operation) -> std::expected<tools::Selection, model::ModelError> {
        auto released = entities.Explode(operation, containers);
        if (!released) return std::unexpected(std::move(released.error()));
        // With an edge and a group of two faces given, the new selection is the edge followed by
        // the two faces. The exploded containers themselves are not in it.
        std::vector<model::DrawingElement> selected = others;
        selected.insert(selected.end(), released->begin(), released->end());
        // The selection is built separately and inside the operation, so a refusal becomes the
        // operation's own error and the context's selection is not left half changed.
        tools::Selection selection(context.path);
        if (auto applied = selection.Apply(selected, tools::SelectionMode::kReplace); !applied) {
          return std::unexpected(std::move(applied.error()));
        }
        return selection;
      });
  if (!exploded) return std::unexpected(std::move(exploded.error()));
  context.selection = std::move(*exploded);
  return {};
}

// Works on component instances only, so groups in the selection are passed over. The selection is
// not changed.
std::expected<void, document::DocumentError> MakeSelectionUnique(model::Model& model,
                                                                 std::span<const model::DrawingElement> elements) {
  const std::vector<model::ComponentInstance> instances = SelectedComponentInstances(elements);
  return detail::RunNamedOperation(model, "Make Unique",
                                   "Could not make unique: ", [&](const model::ModelOperation& operation) {
                                     return model::MakeInstancesUnique(operation, instances);
                                   });
}

// The comparison is exact, including case, so "Door" and "door" count as different names.
// Definitions that are no longer valid do not occupy their name.
bool HasDefinitionNamed(const model::Model& model, std::string_view name) {
  return std::ranges::any_of(model.GetDefinitions(), [&](const model::ComponentDefinition& definition) {
    return definition.IsValid() && definition.GetName() == name;
  });
}

std::string DefaultComponentName(const model::Model& model) {
  // Takes the lowest free number, filling gaps: with Component#1 and Component#3 present the
  // result is Component#2. The loop ends because a model has a finite number of definitions.
  for (uint64_t number = 1;; ++number) {
    std::string name = "Component#" + std::to_string(number);
    if (!HasDefinitionNamed(model, name)) return name;
  }
}

// Returns the name to use, which is the typed one without surrounding blanks. Callers should pass
// on this result rather than the typed text, since the check for an existing name was made against
// it.
std::expected<std::string, document::DocumentError> CheckComponentName(const model::Model& model,
                                                                       const tools::EditContext& context,
                                                                       std::string_view typed_name) {
  if (!IsSelectionInActiveContext(context)) return std::unexpected(Failed("Select geometry to make a component"));
  constexpr std::string_view kBlank = " \t\n\r";
  const size_t first = typed_name.find_first_not_of(kBlank);
  // A name that is empty or all blanks has no first character to keep. Leaving here also ensures
  // that the search for the last one below finds something.
  if (first == std::string_view::npos) return std::unexpected(Failed("Enter a component name"));
  // For two blanks, "Door" and one blank, first is 2 and the last kept index is 5, so 5 - 2 + 1
  // gives four characters. Blanks inside the name stay.
  std::string name(typed_name.substr(first, typed_name.find_last_not_of(kBlank) - first + 1));
  if (HasDefinitionNamed(model, name)) return std::unexpected(Failed("A component with that name already exists"));
  return name;
}

std::expected<void, document::DocumentError> MakeGroupFromSelection(model::Model& model, tools::EditContext& context,
                                                                    std::span<const model::DrawingElement> elements) {
  // One prefix serves both the operation and the selection step, so a failure in either reads the
  // same to the user.
  constexpr std::string_view kPrefix = "Could not make group: ";
  const model::Entities entities = context.path.GetEntities();
  auto made = detail::RunNamedOperation(
      model, "Make Group", kPrefix,
      [&](const model::ModelOperation& operation) -> std::expected<model::DrawingElement, model::ModelError> {
        // The declared return type turns the new group into a general drawing element, which is
        // what SelectOnlyAfterCommit takes.
        return entities.MakeGroup(operation, elements);
      });
  return SelectOnlyAfterCommit(context, std::move(made), kPrefix);
}

// Uses the name as given, without trimming it or looking for duplicates; CheckComponentName does
// that beforehand.
std::expected<void, document::DocumentError> MakeComponentFromSelection(model::Model& model,
                                                                        tools::EditContext& context,
                                                                        std::span<const model::DrawingElement> elements,
                                                                        std::string name) {
  constexpr std::string_view kPrefix = "Could not make component: ";
  const model::Entities entities = context.path.GetEntities();
  auto made = detail::RunNamedOperation(
      model, "Make Component", kPrefix,
      [&](const model::ModelOperation& operation) -> std::expected<model::DrawingElement, model::ModelError> {
        // The name is moved out here, so this callback is good for a single run.
        return entities.MakeComponent(operation, elements, std::move(name));
      });
  return SelectOnlyAfterCommit(context, std::move(made), kPrefix);
}

}  // namespace application
