// What the offset tool offsets: the whole boundary of a face, or the chain that selected edges form, as world-space
// contours that remember for every segment the curve its edge belongs to.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/BoundaryOffset.h"
#include "model/Curve.h"
#include "model/Edge.h"
#include "model/Face.h"

namespace tools {

// The curve index of a segment whose edge belongs to no curve.
inline constexpr uint64_t kNoOffsetCurve = ~uint64_t{0};

// A value: it does not follow later edits of the model.
struct OffsetSource {
  // A face gives one closed contour per loop, its outer loop first; a chain gives one contour.
  std::vector<model::BoundaryContour> contours;
  // Each curve once, in the order of first use; the contours' curve entries index this list.
  std::vector<model::Curve> curves;
  // Unit, in world coordinates.
  cgmath::Vector3<double> normal{};
  // Only a face's boundary repeats the last distance on a double click.
  bool from_face = false;
};

// One entry per edge: the position of its curve in `curves` (appended when new), or kNoOffsetCurve; empty when no
// edge belongs to a curve.
std::vector<uint64_t> CollectCurveIndices(std::span<const model::Edge> edges, std::vector<model::Curve>& curves);

// The boundary of `face` placed by `transform`; none when its outer loop has no normal.
std::optional<OffsetSource> BuildFaceSource(const model::Face& face, const cgmath::Affine3<double>& transform);

// The one chain that `edges` form without branches or gaps, in world coordinates under `transform`, whose axes
// also give the plane of a straight chain; none when they form no such chain or leave one plane.
std::optional<OffsetSource> BuildChainSource(std::span<const model::Edge> edges,
                                             const cgmath::Affine3<double>& transform);

}  // namespace tools
