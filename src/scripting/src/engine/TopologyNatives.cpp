// The topology natives that compute an answer, and the ones that edit an edge's flags and material.
#include "engine/TopologyNatives.h"

#include <optional>
#include <vector>

#include "drawing/scene/TriangulateFace.h"
#include "engine/KernelResult.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

// Measures edges and faces, lists triangle corners and loop edges, and edits edge flags and
// material for scripts. The read natives go straight from the argument to the returned value, with
// lengths and areas taken under this one shared transform, so no placement of a containing
// instance enters into them. The setters share EditEdge, which reads the edge inside the operation
// and passes the kernel's result to Unwrap.
const cgmath::Affine3<double> kIdentity;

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

Value EdgeLength(Call& call) {
  return call.MakeNumber(call.GetEdge(0).GetLength(kIdentity));
}

Value SetEdgeSoft(Call& call) {
  return EditEdge(call, [&](const model::Edge& edge, const model::ModelOperation& operation) {
    return edge.SetSoft(operation, call.GetBoolean(1));
  });
}

Value SetEdgeSmooth(Call& call) {
  return EditEdge(call, [&](const model::Edge& edge, const model::ModelOperation& operation) {
    return edge.SetSmooth(operation, call.GetBoolean(1));
  });
}

Value SetEdgeMaterial(Call& call) {
  return EditEdge(call, [&](const model::Edge& edge, const model::ModelOperation& operation) {
    // Null reaches the kernel as an empty optional; GetMaterial is called only when argument 1 is
    // not null.
    const std::optional<model::Material> material =
        call.IsNull(1) ? std::nullopt : std::optional<model::Material>(call.GetMaterial(1));
    return edge.SetMaterial(operation, material);
  });
}

Value FaceArea(Call& call) {
  return call.MakeNumber(call.GetFace(0).GetArea(kIdentity));
}

Value FaceTriangles(Call& call) {
  const auto triangulated = drawing::TriangulateFaceAtEveryVertex(call.GetFace(0));
  if (!triangulated) throw ScriptException(ScriptException::kModelError, triangulated.error().message);
  std::vector<cgmath::Point3<double>> corners;
  corners.reserve(triangulated->indices.size());
  // One point per index, so shared vertices repeat: four vertices with six indices give six
  // points. An index out of range throws.
  for (const uint32_t index : triangulated->indices) corners.push_back(triangulated->vertices.at(index));
  return call.MakePointList(corners);
}

Value LoopEdges(Call& call) {
  std::vector<model::Entity> edges;
  // An edge that the loop uses twice is listed twice.
  for (const model::EdgeUse& use : call.GetLoop(0).GetEdgeUses()) edges.push_back(use.GetEdge());
  return call.MakeEntityList(edges);
}

}  // namespace scripting::detail
