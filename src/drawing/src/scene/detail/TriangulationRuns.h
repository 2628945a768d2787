// Many faces' triangulations held in a few flat runs of storage, for building the meshes of a large context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "drawing/scene/MeshResource.h"
#include "drawing/scene/SceneError.h"
#include "drawing/scene/SmoothNormals.h"
#include "foundation/cgmath/Point.h"
#include "foundation/parallel/UnsetVector.h"

namespace model {
class Edge;
class Face;
}  // namespace model

namespace drawing::detail {

// One face's triangles, as TriangulatedFace holds them, viewed in storage held elsewhere.
struct FaceTriangles {
  std::span<const cgmath::Point3<double>> vertices;
  std::span<const uint32_t> indices;
};

// A vector per face and list cost a million-face context millions of small allocations, freed later from other
// threads than the ones that made them; here each pass range appends its faces to a run of its own.
struct TriangulationRuns {
  static constexpr size_t kFacesPerRun = 1024;
  struct Run {
    std::vector<cgmath::Point3<double>> vertices;
    std::vector<uint32_t> indices;
  };
  std::vector<Run> runs;                       // run r holds faces r * kFacesPerRun onwards
  parallel::UnsetVector<FaceTriangles> faces;  // into runs, one per face in order
};

// As TriangulateFaces: every face triangulated in order and added to `smooth_normals`, the first face that fails
// giving the error.
[[nodiscard]] std::expected<TriangulationRuns, SceneError> TriangulateFacesInRuns(std::span<const model::Face> faces,
                                                                                  SmoothNormals& smooth_normals);

// As drawing::BuildMeshResource over triangulations viewed in runs.
[[nodiscard]] std::expected<MeshResource, SceneError> BuildMeshResourceFromRuns(
    std::span<const model::Face> faces, std::span<const FaceTriangles> triangulations, uint32_t face_index_base,
    const SmoothNormals& smooth_normals, std::span<const model::Edge> edges);

}  // namespace drawing::detail
