// The natives that answer questions about vertices, edges, faces, loops, edge uses and curves, and the three that
// edit an edge's flags and material.
#pragma once

#include "engine/PropertyNatives.h"
#include "scripting/Call.h"

namespace scripting::detail {

inline constexpr NativeFunction VertexPosition = ReadProperty<model::Vertex, &model::Vertex::GetPosition>;
inline constexpr NativeFunction VertexEdges = ReadProperty<model::Vertex, &model::Vertex::GetEdges>;
inline constexpr NativeFunction EdgeStart = ReadProperty<model::Edge, &model::Edge::GetStart>;
inline constexpr NativeFunction EdgeEnd = ReadProperty<model::Edge, &model::Edge::GetEnd>;
Value EdgeLength(Call& call);
inline constexpr NativeFunction EdgeSoft = ReadProperty<model::Edge, &model::Edge::IsSoft>;
Value SetEdgeSoft(Call& call);
inline constexpr NativeFunction EdgeSmooth = ReadProperty<model::Edge, &model::Edge::IsSmooth>;
Value SetEdgeSmooth(Call& call);
inline constexpr NativeFunction EdgeFaces = ReadProperty<model::Edge, &model::Edge::GetFaces>;
inline constexpr NativeFunction EdgeCurve = ReadProperty<model::Edge, &model::Edge::GetCurve>;
inline constexpr NativeFunction EdgeMaterial = ReadProperty<model::Edge, &model::Edge::GetMaterial>;
Value SetEdgeMaterial(Call& call);
inline constexpr NativeFunction FaceNormal = ReadProperty<model::Face, &model::Face::GetNormal>;
Value FaceArea(Call& call);
Value FaceTriangles(Call& call);
inline constexpr NativeFunction FaceOuterLoop = ReadProperty<model::Face, &model::Face::GetOuterLoop>;
inline constexpr NativeFunction FaceLoops = ReadProperty<model::Face, &model::Face::GetLoops>;
inline constexpr NativeFunction LoopEdgeUses = ReadProperty<model::Loop, &model::Loop::GetEdgeUses>;
Value LoopEdges(Call& call);
inline constexpr NativeFunction LoopFace = ReadProperty<model::Loop, &model::Loop::GetFace>;
inline constexpr NativeFunction EdgeUseEdge = ReadProperty<model::EdgeUse, &model::EdgeUse::GetEdge>;
inline constexpr NativeFunction EdgeUseStart = ReadProperty<model::EdgeUse, &model::EdgeUse::GetStart>;
inline constexpr NativeFunction EdgeUseEnd = ReadProperty<model::EdgeUse, &model::EdgeUse::GetEnd>;
inline constexpr NativeFunction EdgeUseReversed = ReadProperty<model::EdgeUse, &model::EdgeUse::IsReversed>;
inline constexpr NativeFunction CurveEdges = ReadProperty<model::Curve, &model::Curve::GetEdges>;
inline constexpr NativeFunction ArcCenter = ReadProperty<model::ArcCurve, &model::ArcCurve::GetCenter>;
inline constexpr NativeFunction ArcNormal = ReadProperty<model::ArcCurve, &model::ArcCurve::GetNormal>;
inline constexpr NativeFunction ArcXAxis = ReadProperty<model::ArcCurve, &model::ArcCurve::GetXAxis>;
inline constexpr NativeFunction ArcRadius = ReadProperty<model::ArcCurve, &model::ArcCurve::GetRadius>;
inline constexpr NativeFunction ArcStartAngle = ReadProperty<model::ArcCurve, &model::ArcCurve::GetStartAngle>;
inline constexpr NativeFunction ArcEndAngle = ReadProperty<model::ArcCurve, &model::ArcCurve::GetEndAngle>;
inline constexpr NativeFunction ArcIsCircle = ReadProperty<model::ArcCurve, &model::ArcCurve::IsCircle>;

}  // namespace scripting::detail
