// The read-only half of adding a polygon mesh: every polygon checked and turned into the faces it will make.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/MeshPolygon.h"
#include "model/ModelError.h"

namespace model::detail {

class ModelState;

// A face to make. Its corners point into its polygon's own indices when cleaning left them as they were, so a
// polygon that needs no change costs no allocation; else into storage the plan shares.
struct MeshFacePlan {
  std::span<const uint32_t> corners;
  uint32_t polygon = 0;
  cgmath::Vector3<double> normal;
  // For a triangle of a fan: the cleaned corners of the polygon it was cut from; empty otherwise.
  std::span<const uint32_t> fan_source;
  // What `corners` and `fan_source` point into when not the polygon's indices.
  std::shared_ptr<const std::vector<uint32_t>> held;
};

// The checks of a mesh's points and softening flags that come before any planning.
[[nodiscard]] std::expected<void, ModelError> CheckMeshInput(std::span<const cgmath::Point3<double>> points,
                                                             std::span<const MeshPolygon> polygons,
                                                             const MeshSoftening& softening);

// Plans the faces polygon by polygon; the first polygon refused decides the error. Materials are checked
// against `state`, whose lock the caller holds. The plans point into the polygons' indices: they must not outlive
// them.
[[nodiscard]] std::expected<std::vector<MeshFacePlan>, ModelError> PlanMeshFaces(
    const ModelState& state, const std::weak_ptr<ModelState>& owner, std::span<const cgmath::Point3<double>> points,
    std::span<const MeshPolygon> polygons);

}  // namespace model::detail
