// Assembling a render mesh from a list of faces and a list of edges.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "drawing/scene/MeshResource.h"
#include "drawing/scene/SceneError.h"
#include "drawing/scene/SmoothNormals.h"
#include "drawing/scene/TriangulateFace.h"

namespace model {
class Edge;
class Face;
}  // namespace model

namespace drawing {

// Triangulates every face in order and adds each to `smooth_normals`, whatever its layer or hidden state, so that
// smooth-normal face index k is faces[k]. Stops at the first face that fails, with its error.
[[nodiscard]] std::expected<std::vector<TriangulatedFace>, SceneError> TriangulateFaces(
    std::span<const model::Face> faces, SmoothNormals& smooth_normals);

// `triangulations` matches `faces`; faces[k] was added to the computed `smooth_normals` as face_index_base + k.
// Faces and edges on hidden layers are left out; hidden faces and soft or hidden edges are kept, flagged.
[[nodiscard]] std::expected<MeshResource, SceneError> BuildMeshResource(
    std::span<const model::Face> faces, std::span<const TriangulatedFace> triangulations, uint32_t face_index_base,
    const SmoothNormals& smooth_normals, std::span<const model::Edge> edges);

}  // namespace drawing
