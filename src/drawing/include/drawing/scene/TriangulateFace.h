// Triangles for drawing one planar face with its holes, wound counter-clockwise about the face's normal.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "drawing/scene/SceneError.h"
#include "foundation/cgmath/Point.h"

namespace model {
class Face;
}

namespace drawing {

struct TriangulatedFace {
  // The triangulated loops' points in the face's own coordinates, outer loop first.
  std::vector<cgmath::Point3<double>> vertices;
  // Three per triangle, never empty.
  std::vector<uint32_t> indices;
  // The unit normal of the outer loop.
  cgmath::Vector3<double> normal;
};

// Expects a live face. Fails with SceneError::kStopped once the run asks.
[[nodiscard]] std::expected<TriangulatedFace, SceneError> TriangulateFace(const model::Face& face);

// As TriangulateFace, but every vertex of the face's loops is a triangle corner, also where a loop runs straight
// through it, so the triangles of the faces of a closed solid share their sides as the faces share their edges.
// Vertices that repeat their neighbour's position stay unused.
[[nodiscard]] std::expected<TriangulatedFace, SceneError> TriangulateFaceAtEveryVertex(const model::Face& face);

// The normal TriangulateFace gives, without triangulating; the degenerate-normal error when there is none.
[[nodiscard]] std::expected<cgmath::Vector3<double>, SceneError> FaceRenderNormal(const model::Face& face);

}  // namespace drawing
