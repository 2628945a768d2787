// The natives that draw and edit the loose geometry of a drawing context: polylines, curves, faces from outlines,
// face intersection, welding, joining collinear edges, and moving and merging vertices.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value AddEdges(Call& call);
Value IntersectFaces(Call& call);
Value AddCurve(Call& call);
Value WeldEdges(Call& call);
Value MergeCollinearEdges(Call& call);
Value MoveVertices(Call& call);
Value MergeVertices(Call& call);
Value SetVertexPosition(Call& call);
Value AddFace(Call& call);
Value FindFaces(Call& call);
Value ReverseFace(Call& call);

}  // namespace scripting::detail
