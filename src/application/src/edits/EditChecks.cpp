// Deciding whether each edit command applies to the current selection of the active context.
#include "application/edits/EditChecks.h"

#include <algorithm>
#include <span>

#include "application/edits/ContainerEdits.h"
#include "detail/ElementKinds.h"
#include "model/ComponentInstance.h"
#include "model/DrawingElement.h"
#include "model/Edge.h"
#include "model/EntityType.h"

namespace application {
namespace {

using detail::IsContainer;

// The selection check, then `test` over the selected elements.
template <typename Test>
EditCheck CheckSelected(const tools::EditContext& context, Test test) {
  // An error or a plain false goes back unchanged, so the test runs only on a selection that was
  // accepted for this context.
  const EditCheck in_context = CheckSelectionInContext(context);
  if (!in_context || !*in_context) return in_context;
  return test(std::span<const model::DrawingElement>(context.selection.GetElements()));
}

// One matching element is enough, so a mixed selection passes. With no elements the answer is
// false.
template <typename Predicate>
EditCheck AnySelected(const tools::EditContext& context, Predicate predicate) {
  return CheckSelected(context, [&](std::span<const model::DrawingElement> elements) {
    return std::ranges::any_of(elements, predicate);
  });
}

bool IsOfType(const model::DrawingElement& element, model::EntityType type) {
  return element.GetType() == type;
}

}  // namespace

EditCheck CanExplode(const tools::EditContext& context) {
  return AnySelected(context, IsContainer);
}

EditCheck CanMakeUnique(const tools::EditContext& context) {
  return CheckSelected(context, [](std::span<const model::DrawingElement> elements) {
    // Elements are narrowed to component instances first; the model then decides on those alone.
    return model::CanMakeInstancesUnique(SelectedComponentInstances(elements));
  });
}

EditCheck CanIntersect(const tools::EditContext& context) {
  return AnySelected(context, [](const model::DrawingElement& element) {
    return IsContainer(element) || IsOfType(element, model::EntityType::kFace);
  });
}

// Asks only for an edge. Whether the edges enclose anything is found out when the faces are made.
EditCheck CanMakeFaces(const tools::EditContext& context) {
  return AnySelected(context,
                     [](const model::DrawingElement& element) { return IsOfType(element, model::EntityType::kEdge); });
}

EditCheck CanUnsoften(const tools::EditContext& context) {
  return AnySelected(context, [](const model::DrawingElement& element) {
    // Type and validity are settled before the element is treated as an edge and its flags are
    // read. Either flag alone is enough.
    if (!IsOfType(element, model::EntityType::kEdge) || !element.IsValid()) return false;
    const model::Edge edge(element.GetState(), element.GetId());
    return edge.IsSoft() || edge.IsSmooth();
  });
}

bool FitsSolidOperation(std::span<const model::DrawingElement> elements, SolidOperation operation) {
  // This holds for an empty span too, so it is the size tests below that refuse one. Three
  // containers fit a union but not a subtraction; a single one fits only the outer shell.
  if (!std::ranges::all_of(elements, IsContainer)) return false;
  switch (operation) {
    case SolidOperation::kSubtract:
    case SolidOperation::kTrim:
    case SolidOperation::kSplit:
      return elements.size() == 2;
    case SolidOperation::kUnion:
    case SolidOperation::kIntersect:
      return elements.size() >= 2;
    case SolidOperation::kOuterShell:
      return !elements.empty();
  }
  // Reached only by a value that is none of the enumerators.
  return false;
}

EditCheck CanCombineSolids(const tools::EditContext& context, SolidOperation operation) {
  return CheckSelected(context, [operation](std::span<const model::DrawingElement> elements) {
    return FitsSolidOperation(elements, operation);
  });
}

}  // namespace application
