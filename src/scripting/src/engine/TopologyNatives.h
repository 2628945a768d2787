// The topology natives that compute an answer (an edge's length, a face's area and triangles, a loop's edges) and the
// three that edit an edge's flags and material; plain property reads go through ReadProperty.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value EdgeLength(Call& call);
Value SetEdgeSoft(Call& call);
Value SetEdgeSmooth(Call& call);
Value SetEdgeMaterial(Call& call);
Value FaceArea(Call& call);
Value FaceTriangles(Call& call);
Value LoopEdges(Call& call);

}  // namespace scripting::detail
