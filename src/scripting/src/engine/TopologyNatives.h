// The natives that answer questions about vertices, edges, faces, loops, edge uses and curves, and the three that
// edit an edge's flags and material.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value VertexPosition(Call& call);
Value VertexEdges(Call& call);
Value EdgeStart(Call& call);
Value EdgeEnd(Call& call);
Value EdgeLength(Call& call);
Value EdgeSoft(Call& call);
Value SetEdgeSoft(Call& call);
Value EdgeSmooth(Call& call);
Value SetEdgeSmooth(Call& call);
Value EdgeFaces(Call& call);
Value EdgeCurve(Call& call);
Value EdgeMaterial(Call& call);
Value SetEdgeMaterial(Call& call);
Value FaceNormal(Call& call);
Value FaceArea(Call& call);
Value FaceTriangles(Call& call);
Value FaceOuterLoop(Call& call);
Value FaceLoops(Call& call);
Value LoopEdgeUses(Call& call);
Value LoopEdges(Call& call);
Value LoopFace(Call& call);
Value EdgeUseEdge(Call& call);
Value EdgeUseStart(Call& call);
Value EdgeUseEnd(Call& call);
Value EdgeUseReversed(Call& call);
Value CurveEdges(Call& call);
Value ArcCenter(Call& call);
Value ArcNormal(Call& call);
Value ArcXAxis(Call& call);
Value ArcRadius(Call& call);
Value ArcStartAngle(Call& call);
Value ArcEndAngle(Call& call);
Value ArcIsCircle(Call& call);

}  // namespace scripting::detail
