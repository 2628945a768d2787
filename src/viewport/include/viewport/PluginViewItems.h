// What the plugins' viewport providers hand the view each frame: snap targets and pickable items. The plugin
// host will own these types; the view only stores them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/cgmath/Point.h"

namespace viewport {

struct PluginPickableItem {
  std::string id;
  std::vector<cgmath::Point3<double>> segments;  // model coordinates, consecutive pairs
  std::vector<cgmath::Point3<double>> points;    // model coordinates
};

struct PluginSnapTarget {
  int32_t kind = 0;                    // 0 point, 1 line, 2 plane
  cgmath::Point3<double> firstPoint;   // world
  cgmath::Point3<double> secondPoint;  // world; a line's second point
  bool infinite = false;               // a line target is the infinite line rather than the segment
  cgmath::Vector3<double> normal;      // a plane's, not necessarily unit
  std::string label;
};

}  // namespace viewport
