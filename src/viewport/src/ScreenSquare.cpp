// Whether projected boxes may reach a square around a screen point, and the tree walks that use it.
#include "detail/ScreenSquare.h"

#include <algorithm>

#include "foundation/geometry/SearchBox.h"

namespace viewport::detail {

bool ScreenSquare::Overlaps(const cgmath::BBox3<double>& world_box) const {
  const double pad = 1e-7 * std::max(1.0, cgmath::Length(world_box.max - world_box.min));
  const cgmath::Vector3<double> margin{pad, pad, pad};
  const cgmath::BBox3<double> padded{world_box.min - margin, world_box.max + margin};
  int projected = 0;
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  for (int corner = 0; corner < 8; ++corner) {
    const ProjectedPoint p = projection->Project(padded.Corner(corner));
    if (!p.valid) continue;
    if (projected++ == 0) {
      min_x = max_x = p.screen.x;
      min_y = max_y = p.screen.y;
    } else {
      min_x = std::min(min_x, p.screen.x);
      max_x = std::max(max_x, p.screen.x);
      min_y = std::min(min_y, p.screen.y);
      max_y = std::max(max_y, p.screen.y);
    }
  }
  // A box that crosses the eye plane of a perspective camera may cover any part of the screen.
  if (projected < 8) return projected > 0;
  return centre.x + half_size >= min_x && max_x >= centre.x - half_size && centre.y + half_size >= min_y &&
         max_y >= centre.y - half_size;
}

bool ScreenSquare::OverlapsTransformed(const cgmath::Affine3<double>& transform,
                                       const cgmath::BBox3<double>& local_box) const {
  return Overlaps(geometry::CarryBox(local_box, transform));
}

}  // namespace viewport::detail
