// Extruding several faces of one drawing context together: applying a plan that Entities::PlanFaceExtrusion made.
#pragma once

#include <expected>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/Entities.h"
#include "model/ExtrusionPlan.h"
#include "model/Face.h"
#include "model/ModelError.h"

namespace model {

class ModelOperation;

// A moved face's plane before the move, in the frame the plan was made in: a point of it and its unit normal,
// oriented the way the face moves for a positive distance.
struct FaceExtrusionPlane {
  cgmath::Point3<double> point;
  cgmath::Vector3<double> normal;
};

// What the plan shows, in the frame it was made in: one polygon set per face it previews. It sets no limits.
[[nodiscard]] ExtrusionPreview GetFaceExtrusionPreview(const FaceExtrusionPlan& plan);
// One plane per face the plan moves, in the order the faces were given.
[[nodiscard]] std::vector<FaceExtrusionPlane> GetFaceExtrusionPlanes(const FaceExtrusionPlan& plan);

// Writes the plan into `context` inside the active operation as one edit: deletes the faces it replaces, creates
// its vertices, edges and faces, and drops the edges and vertices the deleted faces leave unused. Returns the moved
// faces in plan order. Refused with code 4 "extrusion plan is expired, foreign or stale", the model untouched, for
// no plan, a plan of another model or context, or one made before the model's last edit, commit, undo or redo.
[[nodiscard]] std::expected<std::vector<Face>, ModelError> ApplyFaceExtrusionPlan(const Entities& context,
                                                                                  const ModelOperation& operation,
                                                                                  const FaceExtrusionPlan& plan);

}  // namespace model
