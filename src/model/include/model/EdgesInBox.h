// The edges of a drawing context near a box, found through the context's spatial grid rather than by reading
// every edge: for callers that look up the few edges along a segment in contexts of many thousands.
#pragma once

#include <vector>

#include "foundation/cgmath/BBox3.h"
#include "model/ContextGeometry.h"

namespace model {

class Entities;

// The live edges of `context` whose bounds meet `box` (faces touching count), ascending by id as
// `Entities::GetEdges` lists them; none for a context that is not live or a model that is gone.
std::vector<EdgeEnds> EdgeEndsInBox(const Entities& context, const cgmath::BBox3<double>& box);

}  // namespace model
