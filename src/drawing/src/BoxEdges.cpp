// Box outlines for overlays.
#include "drawing/BoxEdges.h"

#include <array>

namespace drawing {

// Appends the twelve edges as 24 points, two per edge. Corners whose indices differ in one bit are
// joined, and `i < other` takes each pair once: corner 0 joins 1, 2 and 4.
void AppendBoxEdges(const cgmath::BBox3<double>& box, const cgmath::Affine3<double>& transform,
                    std::vector<cgmath::Point3<double>>& segments) {
  std::array<cgmath::Point3<double>, 8> corners;
  for (int i = 0; i < 8; ++i) corners[i] = transform(box.Corner(i));
  segments.reserve(segments.size() + 24);
  for (int i = 0; i < 8; ++i) {
    for (int axis_bit : {1, 2, 4}) {
      const int other = i ^ axis_bit;
      if (i < other) {
        segments.push_back(corners[i]);
        segments.push_back(corners[other]);
      }
    }
  }
}

}  // namespace drawing
