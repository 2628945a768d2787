// Section-plane edits and the camera alignment.
#include "application/sections/SectionPlanes.h"

#include <cmath>
#include <utility>

#include "model/Model.h"

namespace application {
namespace {

// Runs each section plane edit as its own named model operation and turns model errors into
// document errors. The edits share one helper that begins, edits and commits, stopping at the
// first failure. Separately, it finds the single selected plane and turns a camera to face along a
// plane, which changes the camera but not the model.
document::DocumentError SectionEditError(const model::ModelError& error) {
  return {document::DocumentError::kFailed, error.message};
}

// One operation around `edit`; a failed edit abandons the operation, which rolls it back.
template <typename Edit>
document::TaskResult RunSectionPlaneEdit(model::Model& model, std::string name, const Edit& edit) {
  auto operation = model.BeginOperation(std::move(name));
  if (!operation) return std::unexpected(SectionEditError(operation.error()));
  if (auto edited = edit(*operation); !edited) return std::unexpected(SectionEditError(edited.error()));
  if (auto committed = operation->Commit(); !committed) return std::unexpected(SectionEditError(committed.error()));
  return {};
}

}  // namespace

std::optional<model::SectionPlane> SelectedSectionPlane(const tools::Selection& selection) {
  const auto& elements = selection.GetElements();
  // An empty or multiple selection gives no plane, even if one of several elements is a plane.
  if (elements.size() != 1) return std::nullopt;
  const model::DrawingElement& element = elements.front();
  if (element.GetType() != model::EntityType::kSectionPlane || !element.IsValid()) return std::nullopt;
  // Builds a typed handle from the element's state and id; the check above makes sure that the
  // entity is a live section plane.
  return model::SectionPlane(element.GetState(), element.GetId());
}

document::TaskResult ToggleSectionPlaneActive(model::Model& model, const model::SectionPlane& plane) {
  // A plane that is gone counts as inactive; the model refuses the edit with its own message.
  const bool active = plane.IsValid() && plane.IsActive();
  // The step's name and the new value come from the same reading, so the name tells what the edit
  // does.
  return RunSectionPlaneEdit(
      model, active ? "Deactivate section plane" : "Activate section plane",
      [&](const model::ModelOperation& operation) { return plane.SetActive(operation, !active); });
}

document::TaskResult ReverseSectionPlane(model::Model& model, const model::SectionPlane& plane) {
  return RunSectionPlaneEdit(model, "Reverse section plane",
                             [&](const model::ModelOperation& operation) { return plane.Reverse(operation); });
}

document::TaskResult SetSectionSymbol(model::Model& model, const model::SectionPlane& plane, std::string symbol) {
  return RunSectionPlaneEdit(model, "Change section symbol", [&](const model::ModelOperation& operation) {
    // Moves the text out, so this edit can run only once.
    return plane.SetSymbol(operation, std::move(symbol));
  });
}

// Keeps the distance from eye to target and returns false, with the camera untouched, when no view
// can be derived.
bool AlignCameraToSectionPlane(camera::Camera& camera, const model::SectionPlane& plane,
                               const model::InstancePath& path) {
  const double distance = cgmath::Distance(camera.Eye(), camera.Target());
  // Without a finite, nonzero distance the new eye would coincide with the target or be undefined.
  if (distance == 0 || !std::isfinite(distance) || !plane.IsValid()) return false;
  const cgmath::Plane3<double> local = plane.GetPlane();
  // The plane is stored in its context's coordinates, so the path's transformation takes it to the
  // world. A transformation that yields no plane ends the alignment.
  const auto placed = model::TransformPlane(local.point, local.normal, path.GetTransformation());
  if (!placed) return false;
  const cgmath::Vector3<double>& normal = placed->normal;
  // Drops the target perpendicularly onto the plane, which relies on a unit normal. For a plane at
  // z = 2 with normal (0, 0, 1), the target (3, 4, 7) lies 5 above it and moves to (3, 4, 2).
  const cgmath::Point3<double> target = camera.Target() - cgmath::Dot(camera.Target() - placed->point, normal) * normal;
  // A normal within about 2.6 degrees of vertical is nearly parallel to the z axis, which could
  // then not serve as up, so the y axis is used.
  const cgmath::Vector3<double> up =
      std::abs(normal.z) > 0.999 ? cgmath::Vector3<double>{0, 1, 0} : cgmath::Vector3<double>{0, 0, 1};
  // The eye stands behind the plane and looks along its normal: at distance 10 the example's eye
  // is at (3, 4, -8).
  camera.SetEyeTargetUp(target - distance * normal, target, up);
  return true;
}

}  // namespace application
