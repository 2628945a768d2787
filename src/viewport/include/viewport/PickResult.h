// One element found under the pointer by a point pick.
#pragma once

#include <cstdint>

#include "foundation/cgmath/Affine3.h"
#include "model/InstancePath.h"

namespace viewport {

struct PickResult {
  // From the root to the picked element, with the element as leaf (for an edge or face whose leaf cannot be
  // attached, its occurrence's path). Always inside the picking helper's path.
  model::InstancePath path;
  // Along the view direction, in model units; for a label, that of its anchor (0 without one).
  double depth = 0;
  // Pixels from the pointer to the projected hit; 0 for faces and labels.
  float screen_distance = 0;
  // Found by screen distance: everything but faces.
  bool near_hit = false;
  // Seen by the camera at the hit point; always for labels, never for faces.
  bool visible = false;
  // From the record's context to world coordinates.
  cgmath::Affine3<double> transform;
  bool is_guide = false;
  // The text's or dimension's position among the scene's annotations; meaningful only for label hits.
  uint64_t label_order = 0;
  // The pointer lies inside the label of a text or dimension.
  bool label_hit = false;
};

}  // namespace viewport
