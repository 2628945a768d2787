// Triangulating one face after another into the same lists, for the loops over many faces.
#pragma once

#include <cstddef>
#include <expected>
#include <vector>

#include "drawing/scene/SceneError.h"
#include "drawing/scene/TriangulateFace.h"
#include "foundation/cgmath/Point.h"
#include "model/Face.h"

namespace drawing::detail {

// What the triangulation of a face keeps between faces: the projected loops, the sizes of the loops the last
// face's vertices came from, and that face's uses of smooth edges, read in the same walk as its loops.
struct TriangulationScratch {
  std::vector<std::vector<cgmath::Point2<double>>> rings;
  std::vector<size_t> loop_sizes;
  std::vector<model::SmoothEdgeUse> smooth_uses;
};

// TriangulateFace into `result`, whose lists are cleared and refilled instead of made anew; on failure `result`
// holds nothing of use.
[[nodiscard]] std::expected<void, SceneError> TriangulateFaceInto(const model::Face& face, TriangulatedFace& result,
                                                                  TriangulationScratch& scratch);

}  // namespace drawing::detail
