// Section clip planes as the shaders read them, offset slightly so that geometry lying on a plane stays.
#include "render/ClipPlanes.h"

#include <algorithm>
#include <cmath>

namespace render {

void FillClipPlanes(ClipPlanes& planes, std::span<const cgmath::Plane3<double>> section_planes,
                    const drawing::FrameSnapshot& frame) {
  if (!frame.section_cuts) return;
  const size_t count = std::min(section_planes.size(), planes.size());
  for (size_t i = 0; i < count; ++i) {
    const cgmath::Vector3<double>& n = section_planes[i].normal;
    const double distance = cgmath::Dot(cgmath::AsVector(section_planes[i].point), n);
    planes[i] = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z),
                 static_cast<float>(-distance + 1e-5 + 1e-6 * std::abs(distance))};
  }
}

}  // namespace render
