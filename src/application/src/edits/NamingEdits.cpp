// Renaming groups, components and section planes, and setting whether a component faces the camera.
#include "application/edits/NamingEdits.h"

#include <optional>
#include <string>

#include "detail/ModelEdits.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/EntityType.h"
#include "model/Group.h"
#include "model/SectionPlane.h"

namespace application {

namespace {

using detail::Failed;

// Shared by CheckRename and RenameEntity, so both refuse a target with the same message.
document::DocumentError InvalidRenameTarget() {
  return Failed("Invalid rename target");
}

// Looks the target up in the model and lets only four types through. CurrentName,
// RenameOperationName and SetName rely on this: each sends the types it doesn't list to its
// default branch, so a type added here has to be given a place in all three.
std::optional<model::Entity> FindRenameTarget(const model::Model& model, const model::Entity& target) {
  std::optional<model::Entity> found = detail::FindInModel(model, target);
  if (!found) return std::nullopt;
  switch (found->GetType()) {
    case model::EntityType::kGroup:
    case model::EntityType::kComponentInstance:
    case model::EntityType::kComponentDefinition:
    case model::EntityType::kSectionPlane:
      return found;
    default:
      return std::nullopt;
  }
}

// Expects a target that came from FindRenameTarget. Any type not listed is read as a section
// plane.
std::string CurrentName(const model::Entity& target) {
  switch (target.GetType()) {
    case model::EntityType::kGroup:
      return model::Group(target.GetState(), target.GetId()).GetName();
    case model::EntityType::kComponentInstance:
      // Reads the instance's own name, the same one that SetName changes, so the check and the
      // edit agree.
      return model::ComponentInstance(target.GetState(), target.GetId()).GetName();
    case model::EntityType::kComponentDefinition:
      return model::ComponentDefinition(target.GetState(), target.GetId()).GetName();
    default:
      return model::SectionPlane(target.GetState(), target.GetId()).GetName();
  }
}

std::string RenameOperationName(model::EntityType type) {
  switch (type) {
    case model::EntityType::kGroup:
      return "Rename group";
    case model::EntityType::kSectionPlane:
      return "Rename section plane";
    // Instances and definitions share this name.
    default:
      return "Rename component";
  }
}

std::expected<void, model::ModelError> SetName(const model::ModelOperation& operation, const model::Entity& target,
                                               const std::string& name) {
  switch (target.GetType()) {
    case model::EntityType::kComponentDefinition:
      return model::ComponentDefinition(target.GetState(), target.GetId()).SetName(operation, name);
    case model::EntityType::kSectionPlane:
      return model::SectionPlane(target.GetState(), target.GetId()).SetName(operation, name);
    default:
      // A group's or an instance's own name, never its definition's.
      return target.AsDrawingElement()->SetName(operation, name);
  }
}

std::optional<model::ComponentDefinition> FindDefinition(const model::Model& model, const model::Entity& target) {
  const std::optional<model::Entity> found = detail::FindInModel(model, target);
  // An instance is not traced to its definition here: the target must be the definition itself.
  if (!found || found->GetType() != model::EntityType::kComponentDefinition) return std::nullopt;
  return model::ComponentDefinition(found->GetState(), found->GetId());
}

}  // namespace

std::expected<bool, document::DocumentError> CheckRename(const model::Model& model, const RenameAction& action) {
  const std::optional<model::Entity> target = FindRenameTarget(model, action.target);
  if (!target) return std::unexpected(InvalidRenameTarget());
  // False means the name is already the wanted one. An empty name is compared like any other and
  // not refused here.
  return CurrentName(*target) != action.name;
}

std::expected<void, document::DocumentError> RenameEntity(model::Model& model, const RenameAction& action) {
  // Looked up anew instead of relying on an earlier CheckRename, so a target that has since gone
  // gives an error before any operation begins.
  const std::optional<model::Entity> target = FindRenameTarget(model, action.target);
  if (!target) return std::unexpected(InvalidRenameTarget());
  return detail::RunNamedOperation(
      model, RenameOperationName(target->GetType()), "",
      [&](const model::ModelOperation& operation) { return SetName(operation, *target, action.name); });
}

std::expected<bool, document::DocumentError> CheckFacingCamera(const model::Model& model,
                                                               const SetFacingCameraAction& action) {
  const std::optional<model::ComponentDefinition> definition = FindDefinition(model, action.target);
  if (!definition) return std::unexpected(Failed("Invalid component definition"));
  // False means the definition already faces the camera, or doesn't, as wanted.
  return definition->IsFacingCamera() != action.facing;
}

std::expected<void, document::DocumentError> SetFacingCamera(model::Model& model, const SetFacingCameraAction& action) {
  // Resolved again for the edit, with the same refusal as in CheckFacingCamera. The definition
  // found here, not the entity held by the action, is the one changed below.
  const std::optional<model::ComponentDefinition> definition = FindDefinition(model, action.target);
  if (!definition) return std::unexpected(Failed("Invalid component definition"));
  return detail::RunNamedOperation(
      model, action.facing ? "Face camera" : "Stop facing camera", "",
      [&](const model::ModelOperation& operation) { return definition->SetFacingCamera(operation, action.facing); });
}

}  // namespace application
