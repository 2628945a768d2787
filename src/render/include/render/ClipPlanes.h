// The four section clip planes that model shaders and edge lines evaluate per vertex.
#pragma once

#include <array>
#include <span>

#include "drawing/FrameSnapshot.h"
#include "foundation/cgmath/Plane3.h"

namespace render {

// World-space planes: a point x survives while dot((x, 1), plane) is not negative for every plane; an all-zero slot
// never clips.
using ClipPlanes = std::array<std::array<float, 4>, 4>;

// Writes the first four of `section_planes` (the side each normal points to survives, and geometry within 1e-5 plus
// a relative 1e-6 of a plane is kept) while the frame's section cuts are on; otherwise leaves `planes` as it was, so
// callers zero it first.
void FillClipPlanes(ClipPlanes& planes, std::span<const cgmath::Plane3<double>> section_planes,
                    const drawing::FrameSnapshot& frame);

}  // namespace render
