// Whether the holes of a face are usable: proper loops strictly inside the outer loop and, in the strict mode,
// apart from each other.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "foundation/cgmath/Point.h"
#include "model/Id.h"
#include "model/ModelError.h"

namespace model::detail {

class ModelState;

// Where a point lies with respect to a closed 2D polygon; on the boundary means within 1e-9 of an edge.
enum class PointClass : uint8_t { kOutside = 0, kOnBoundary = 1, kInside = 2 };

// The hole mode that also tests the holes of a face against each other; any other value leaves that out.
inline constexpr int32_t kStrictHoleMode = 1;

// Code 1 with "face <id> <reason>", the face as the entity and the context as the context concerned.
[[nodiscard]] ModelError MakeFaceHoleError(EntityId face, uint64_t context, std::string_view reason);

// An edge of one closed polygon crosses an edge of the other, or runs along it for more than 1e-9. Touching at a
// point, a vertex on an edge and shorter collinear contact do not count.
[[nodiscard]] bool BoundariesCross(std::span<const cgmath::Point2<double>> a,
                                   std::span<const cgmath::Point2<double>> b);

// Some sample of `p` has the class `wanted` with respect to `q`. The samples are every vertex of `p` and the middle
// of every piece into which `q`'s vertices lying on `p`'s edges cut those edges.
[[nodiscard]] bool HasPointOfClass(std::span<const cgmath::Point2<double>> p, std::span<const cgmath::Point2<double>> q,
                                   PointClass wanted);

// Nothing when the face has no holes or every hole is a proper loop of positive area strictly inside the outer
// loop, neither crossing nor running along it; with kStrictHoleMode also no two holes may cross, run along each
// other or nest. Otherwise the first failure, made by MakeFaceHoleError with `context`. Works in the outer loop's
// plane. `face` must name a face record whose loops are sound; only the model is read.
[[nodiscard]] std::optional<ModelError> CheckFaceHoles(const ModelState& state, EntityId face, uint64_t context,
                                                       int32_t hole_mode);

}  // namespace model::detail
