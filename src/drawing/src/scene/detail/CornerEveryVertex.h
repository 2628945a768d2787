// Making every loop vertex of a triangulated face a triangle corner, for triangles that meet their neighbours'.
#pragma once

#include <span>

#include "drawing/scene/TriangulateFace.h"

namespace drawing::detail {

// `face.vertices` are loops of the given sizes one after another. A vertex no triangle uses lies on a straight run of
// its loop, so on the side of the triangle joining the used vertices before and after it: that triangle is split at
// each such vertex into a fan from its opposite corner. Vertices at the position of a neighbour stay unused, so no
// triangle has zero area; the winding is kept.
void CornerEveryLoopVertex(std::span<const size_t> loop_sizes, TriangulatedFace& face);

}  // namespace drawing::detail
