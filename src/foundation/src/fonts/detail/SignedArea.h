// The shoelace area of a closed polyline, positive when it runs counter-clockwise with y up.
#pragma once

#include "foundation/fonts/TextOutlines.h"

namespace fonts::detail {

inline double SignedArea(const Contour& contour) {
  double twice = 0;
  for (size_t i = 0, j = contour.size() - 1; i < contour.size(); j = i++)
    twice += contour[j].x * contour[i].y - contour[i].x * contour[j].y;
  return twice / 2;
}

}  // namespace fonts::detail
