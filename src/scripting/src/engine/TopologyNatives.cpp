// The natives that read vertices, edges, faces, loops, edge uses and curves, and edit an edge's flags and material.
#include "engine/TopologyNatives.h"

#include <optional>
#include <vector>

#include "drawing/scene/TriangulateFace.h"
#include "engine/KernelResult.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

const cgmath::Affine3<double> kIdentity;

template <typename Handle>
Value MakeList(Call& call, const std::vector<Handle>& handles) {
  return call.MakeEntityList(std::span<const Handle>(handles));
}

// An edge setter: the edge, then the value, then the kernel edit, all under the failure rule.
template <typename Edit>
Value EditEdge(Call& call, Edit&& edit) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Edge edge = call.GetEdge(0);
    Unwrap(edit(edge, operation));
    return Value();
  });
}

}  // namespace

Value VertexPosition(Call& call) {
  return call.MakePoint(call.GetVertex(0).GetPosition());
}

Value VertexEdges(Call& call) {
  return MakeList(call, call.GetVertex(0).GetEdges());
}

Value EdgeStart(Call& call) {
  return call.MakeEntity(call.GetEdge(0).GetStart());
}

Value EdgeEnd(Call& call) {
  return call.MakeEntity(call.GetEdge(0).GetEnd());
}

Value EdgeLength(Call& call) {
  return call.MakeNumber(call.GetEdge(0).GetLength(kIdentity));
}

Value EdgeSoft(Call& call) {
  return call.MakeBoolean(call.GetEdge(0).IsSoft());
}

Value SetEdgeSoft(Call& call) {
  return EditEdge(call, [&](const model::Edge& edge, const model::ModelOperation& operation) {
    return edge.SetSoft(operation, call.GetBoolean(1));
  });
}

Value EdgeSmooth(Call& call) {
  return call.MakeBoolean(call.GetEdge(0).IsSmooth());
}

Value SetEdgeSmooth(Call& call) {
  return EditEdge(call, [&](const model::Edge& edge, const model::ModelOperation& operation) {
    return edge.SetSmooth(operation, call.GetBoolean(1));
  });
}

Value EdgeFaces(Call& call) {
  return MakeList(call, call.GetEdge(0).GetFaces());
}

Value EdgeCurve(Call& call) {
  return call.MakeOptionalEntity(call.GetEdge(0).GetCurve());
}

Value EdgeMaterial(Call& call) {
  return call.MakeOptionalEntity(call.GetEdge(0).GetMaterial());
}

Value SetEdgeMaterial(Call& call) {
  return EditEdge(call, [&](const model::Edge& edge, const model::ModelOperation& operation) {
    const std::optional<model::Material> material =
        call.IsNull(1) ? std::nullopt : std::optional<model::Material>(call.GetMaterial(1));
    return edge.SetMaterial(operation, material);
  });
}

Value FaceNormal(Call& call) {
  return call.MakeOptionalVector(call.GetFace(0).GetNormal());
}

Value FaceArea(Call& call) {
  return call.MakeNumber(call.GetFace(0).GetArea(kIdentity));
}

Value FaceTriangles(Call& call) {
  const auto triangulated = drawing::TriangulateFace(call.GetFace(0));
  if (!triangulated) throw ScriptException(ScriptException::kModelError, triangulated.error().message);
  std::vector<cgmath::Point3<double>> corners;
  corners.reserve(triangulated->indices.size());
  for (const uint32_t index : triangulated->indices) corners.push_back(triangulated->vertices.at(index));
  return call.MakePointList(corners);
}

Value FaceOuterLoop(Call& call) {
  return call.MakeEntity(call.GetFace(0).GetOuterLoop());
}

Value FaceLoops(Call& call) {
  return MakeList(call, call.GetFace(0).GetLoops());
}

Value LoopEdgeUses(Call& call) {
  return MakeList(call, call.GetLoop(0).GetEdgeUses());
}

Value LoopEdges(Call& call) {
  std::vector<model::Entity> edges;
  for (const model::EdgeUse& use : call.GetLoop(0).GetEdgeUses()) edges.push_back(use.GetEdge());
  return call.MakeEntityList(edges);
}

Value LoopFace(Call& call) {
  return call.MakeEntity(call.GetLoop(0).GetFace());
}

Value EdgeUseEdge(Call& call) {
  return call.MakeEntity(call.GetEdgeUse(0).GetEdge());
}

Value EdgeUseStart(Call& call) {
  return call.MakeEntity(call.GetEdgeUse(0).GetStart());
}

Value EdgeUseEnd(Call& call) {
  return call.MakeEntity(call.GetEdgeUse(0).GetEnd());
}

Value EdgeUseReversed(Call& call) {
  return call.MakeBoolean(call.GetEdgeUse(0).IsReversed());
}

Value CurveEdges(Call& call) {
  return MakeList(call, call.GetCurve(0).GetEdges());
}

Value ArcCenter(Call& call) {
  return call.MakePoint(call.GetArcCurve(0).GetCenter());
}

Value ArcNormal(Call& call) {
  return call.MakePoint(call.GetArcCurve(0).GetNormal());
}

Value ArcXAxis(Call& call) {
  return call.MakePoint(call.GetArcCurve(0).GetXAxis());
}

Value ArcRadius(Call& call) {
  return call.MakeNumber(call.GetArcCurve(0).GetRadius());
}

Value ArcStartAngle(Call& call) {
  return call.MakeNumber(call.GetArcCurve(0).GetStartAngle());
}

Value ArcEndAngle(Call& call) {
  return call.MakeNumber(call.GetArcCurve(0).GetEndAngle());
}

Value ArcIsCircle(Call& call) {
  return call.MakeBoolean(call.GetArcCurve(0).IsCircle());
}

}  // namespace scripting::detail
