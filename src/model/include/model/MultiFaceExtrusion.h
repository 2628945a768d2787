// Extruding several faces of one drawing context together: applying a plan that Entities::PlanFaceExtrusion made.
#pragma once

#include <expected>
#include <vector>

#include "model/Entities.h"
#include "model/Face.h"
#include "model/ModelError.h"

namespace model {

class ModelOperation;

// Writes the plan into `context` inside the active operation as one edit: deletes the faces it replaces, creates
// its vertices, edges and faces, and drops the edges and vertices the deleted faces leave unused. Returns the moved
// faces in plan order. Refused with code 4 "extrusion plan is expired, foreign or stale", the model untouched, for
// no plan, a plan of another model or context, or one made before the model's last edit, commit, undo or redo.
[[nodiscard]] std::expected<std::vector<Face>, ModelError> ApplyFaceExtrusionPlan(const Entities& context,
                                                                                  const ModelOperation& operation,
                                                                                  const FaceExtrusionPlan& plan);

}  // namespace model
