// Assembling a render mesh from a list of faces and a list of edges.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "drawing/scene/MeshResource.h"
#include "drawing/scene/SceneError.h"
#include "drawing/scene/SmoothNormals.h"
#include "drawing/scene/TriangulateFace.h"
#include "model/Id.h"

namespace model {
class Edge;
class Face;
}  // namespace model

namespace drawing {

// Triangulates every face in order and adds each to `smooth_normals`, whatever its layer or hidden state, so that
// smooth-normal face index k is faces[k]. Stops at the first face that fails, with its error.
[[nodiscard]] std::expected<std::vector<TriangulatedFace>, SceneError> TriangulateFaces(
    std::span<const model::Face> faces, SmoothNormals& smooth_normals);

// As TriangulateFaces with TriangulateFaceAtEveryVertex: the triangles of a closed solid's faces meet side to side.
[[nodiscard]] std::expected<std::vector<TriangulatedFace>, SceneError> TriangulateFacesAtEveryVertex(
    std::span<const model::Face> faces, SmoothNormals& smooth_normals);

// The triangulations a mesh was built from, found by face id.
struct FaceTriangulations {
  std::vector<TriangulatedFace> faces;
  std::vector<std::pair<uint64_t, uint32_t>> by_id;  // (face id, index into faces), ascending

  // `triangulations` matches `faces`.
  static FaceTriangulations Of(std::span<const model::Face> faces, std::vector<TriangulatedFace> triangulations);
  const TriangulatedFace* Find(uint64_t face_id) const;
};

// As TriangulateFaces, but a face found in `kept` keeps its triangulation there unless its id is in `redo`
// (ascending).
[[nodiscard]] std::expected<std::vector<TriangulatedFace>, SceneError> TriangulateFacesKeeping(
    std::span<const model::Face> faces, const FaceTriangulations& kept, std::span<const model::EntityId> redo,
    SmoothNormals& smooth_normals);

// `triangulations` matches `faces`; faces[k] was added to the computed `smooth_normals` as face_index_base + k.
// Faces and edges on hidden layers are left out; hidden faces and soft or hidden edges are kept, flagged.
[[nodiscard]] std::expected<MeshResource, SceneError> BuildMeshResource(
    std::span<const model::Face> faces, std::span<const TriangulatedFace> triangulations, uint32_t face_index_base,
    const SmoothNormals& smooth_normals, std::span<const model::Edge> edges);

}  // namespace drawing
