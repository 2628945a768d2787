// A face's loops as plain vertex ids and polygons, read straight from the records.
#pragma once

#include <expected>
#include <vector>

#include "core/detail/PlanarPolygon.h"
#include "foundation/cgmath/Affine3.h"
#include "model/Face.h"
#include "model/Id.h"
#include "model/ModelError.h"

namespace model::detail {

class ModelState;

// The vertex where each edge use of the loop starts, in loop order, with a repeat of the vertex before dropped and,
// for more than one vertex, a last vertex that repeats the first dropped. A vertex the loop passes twice at places
// that do not follow each other stays twice. Expects `loop` to name a loop record whose references are sound.
[[nodiscard]] std::vector<EntityId> LoopVertices(const ModelState& state, EntityId loop);

// Appends the vertex where each edge use starts, for every loop of the face in order, repeats kept: read in place,
// for callers that gather the corners of many faces. Expects `face` to name a face record.
void AppendFaceCorners(const ModelState& state, EntityId face, std::vector<EntityId>& corners);

// The positions of LoopVertices carried through `transform`.
[[nodiscard]] std::vector<cgmath::Point3<double>> LoopPolygon(const ModelState& state, EntityId loop,
                                                              const cgmath::Affine3<double>& transform);

// LoopVertices of every loop of the face, the outer loop first. Expects `face` to name a face record.
[[nodiscard]] std::vector<std::vector<EntityId>> FaceLoopVertices(const ModelState& state, EntityId face);

// LoopPolygon of every loop of the face, the outer loop first. Expects `face` to name a face record.
[[nodiscard]] PolygonSet FaceLoopPolygons(const ModelState& state, EntityId face,
                                          const cgmath::Affine3<double>& transform);
// The same, appending to `smooth_uses` in the same walk what Face::AppendSmoothEdgeUses appends.
[[nodiscard]] PolygonSet FaceLoopPolygons(const ModelState& state, EntityId face,
                                          const cgmath::Affine3<double>& transform,
                                          std::vector<SmoothEdgeUse>& smooth_uses);

// The face's loop polygons for extrusion, which cannot build on a loop that passes one vertex twice. Fails with
// code 0 "face is deleted or expired" when the handle names no live face, and with code 1 "face boundary revisits a
// vertex" when a loop does; a vertex shared by two loops is accepted. Both errors name the face.
[[nodiscard]] std::expected<PolygonSet, ModelError> ReadExtrusionFace(const Face& face,
                                                                      const cgmath::Affine3<double>& transform);

}  // namespace model::detail
