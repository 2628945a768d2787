// Whether a mesh's triangles close around solids with every face turned outward.
#pragma once

#include <cstdint>
#include <span>

#include "drawing/scene/MeshResource.h"

namespace render::detail {

// True when the triangles, matched by exact corner positions, form closed shells: every directed side is met by
// exactly one side running the other way, and each connected shell encloses a positive volume with the
// counter-clockwise winding turned outward. Seen from outside such shells no back face ever shows, since a ray
// reaches a back face only after entering through a front one. Index lists that are not whole triangles, or that
// point past the vertices, count as open.
[[nodiscard]] bool IsClosedOutwardSurface(std::span<const drawing::MeshVertex> vertices,
                                          std::span<const uint32_t> indices);

}  // namespace render::detail
