// Sweeping edges along a vector into side faces by drawing the side and top edges with a filling policy.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/Material.h"
#include "model/ModelOperation.h"
#include "model/ValueChecks.h"
#include "model/Vertex.h"

namespace model {
namespace {
namespace edge_extrusion {

constexpr double kZeroLength = 1e-9;
// How far a loop corner may lie off a swept parallelogram, in length, and still count as on it.
constexpr double kSweptMargin = 1e-7;

// One given edge swept along the offset v: the parallelogram start + s·W + t·v with 0 <= s, t <= 1.
struct SweptEdge {
  cgmath::Point3<double> start;
  cgmath::Vector3<double> span;  // W, from the edge's start to its end
  cgmath::Vector3<double> normal;
  double span_squared;
  double span_dot_offset;
  double offset_squared;
  double cross_squared;  // |W × v|²

  bool Holds(const cgmath::Point3<double>& p, const cgmath::Vector3<double>& offset) const {
    const cgmath::Vector3<double> d = p - start;
    if (std::abs(cgmath::Dot(normal, d)) > kSweptMargin) return false;
    const double along_span = cgmath::Dot(span, d);
    const double along_offset = cgmath::Dot(offset, d);
    const double s = (offset_squared * along_span - span_dot_offset * along_offset) / cross_squared;
    const double t = (span_squared * along_offset - span_dot_offset * along_span) / cross_squared;
    const double s_margin = kSweptMargin / std::sqrt(span_squared);
    const double t_margin = kSweptMargin / std::sqrt(offset_squared);
    return s >= -s_margin && s <= 1.0 + s_margin && t >= -t_margin && t <= 1.0 + t_margin;
  }
};

// A vertex of the given edges: where its side edge starts and the swept edges that meet there.
struct SweptVertex {
  cgmath::Point3<double> position;
  std::vector<size_t> edges;
};

SweptEdge Sweep(const cgmath::Point3<double>& start, const cgmath::Vector3<double>& span,
                const cgmath::Vector3<double>& offset) {
  const cgmath::Vector3<double> cross = cgmath::Cross(span, offset);
  const double cross_length = cgmath::Length(cross);
  return {start,
          span,
          cross * (1.0 / cross_length),
          cgmath::Dot(span, span),
          cgmath::Dot(span, offset),
          cgmath::Dot(offset, offset),
          cross_length * cross_length};
}

bool RunsAlong(const cgmath::Vector3<double>& span, const cgmath::Vector3<double>& offset) {
  const double span_length = cgmath::Length(span);
  const cgmath::Vector3<double> unit_offset = offset * (1.0 / cgmath::Length(offset));
  return cgmath::Length(cgmath::Cross(span * (1.0 / span_length), unit_offset)) <= kZeroLength ||
         cgmath::Length(cgmath::Cross(span, offset)) / span_length <= kZeroLength;
}

// A loop is filled only when every corner of every edge lies on the parallelogram of one of the `current` edges,
// so side faces are made and a cap over the top edges is not.
bool OnCurrentSweeps(std::span<const Edge> loop, const std::vector<SweptEdge>& sweeps,
                     const std::vector<size_t>& current, const cgmath::Vector3<double>& offset) {
  const auto on_sweep = [&](const cgmath::Point3<double>& p) {
    return std::ranges::any_of(current, [&](size_t i) { return sweeps[i].Holds(p, offset); });
  };
  return std::ranges::all_of(loop, [&](const Edge& edge) {
    return on_sweep(edge.GetStart().GetPosition()) && on_sweep(edge.GetEnd().GetPosition());
  });
}

}  // namespace edge_extrusion
}  // namespace

std::expected<std::vector<Face>, ModelError> Entities::ExtrudeEdges(const ModelOperation& operation,
                                                                    std::span<const Edge> edges,
                                                                    const cgmath::Vector3<double>& offset) const {
  if (edges.empty()) return std::unexpected(ModelError(ModelError::kGeometry, "extruding requires at least one edge"));
  const double length = cgmath::Length(offset);
  if (!(length > edge_extrusion::kZeroLength) || length > std::numeric_limits<double>::max()) {
    return std::unexpected(ModelError(ModelError::kGeometry, "the extrusion distance must not be zero"));
  }
  if (!IsInCoordinateRange(offset)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("extrusion offset")));
  }
  std::vector<edge_extrusion::SweptEdge> sweeps;
  std::map<EntityId, edge_extrusion::SweptVertex> vertices;
  for (const Edge& edge : edges) {
    if (!Contains(edge)) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "the edges must belong to this context"));
    }
    const Vertex start = edge.GetStart();
    const Vertex end = edge.GetEnd();
    const cgmath::Vector3<double> span = end.GetPosition() - start.GetPosition();
    if (edge_extrusion::RunsAlong(span, offset)) {
      return std::unexpected(
          ModelError(ModelError::kGeometry, "the extrusion runs along an edge", {edge.GetId().GetValue()}, {context_}));
    }
    for (const Vertex& vertex : {start, end}) {
      auto [at, fresh] = vertices.try_emplace(vertex.GetId());
      if (fresh) at->second.position = vertex.GetPosition();
      at->second.edges.push_back(sweeps.size());
    }
    sweeps.push_back(edge_extrusion::Sweep(start.GetPosition(), span, offset));
  }

  auto locked =
      detail::LockActiveState(state_, operation, "edge insertion requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  std::vector<EntityId> before;
  for (const Face& face : GetFaces()) before.push_back(face.GetId());
  std::ranges::sort(before);

  std::vector<size_t> current;
  const FaceFill fill{
      .fill = true,
      .accept =
          [&](std::span<const Edge> loop) { return edge_extrusion::OnCurrentSweeps(loop, sweeps, current, offset); },
      .fill_from_existing = true};
  // Every edge is drawn on its own; a failure part way must not leave the edges and faces drawn before it.
  detail::MutationWriter writer(**locked);
  for (const auto& [id, vertex] : vertices) {
    current = vertex.edges;
    auto side = AddEdge(operation, vertex.position, vertex.position + offset, std::nullopt, fill);
    if (!side) return std::unexpected(std::move(side.error()));
  }
  for (size_t i = 0; i < sweeps.size(); ++i) {
    current = {i};
    const edge_extrusion::SweptEdge& sweep = sweeps[i];
    auto top = AddEdge(operation, sweep.start + offset, sweep.start + sweep.span + offset, std::nullopt, fill);
    if (!top) return std::unexpected(std::move(top.error()));
  }
  writer.Finish();

  std::vector<Face> made;
  for (const Face& face : GetFaces()) {
    if (!std::ranges::binary_search(before, face.GetId())) made.push_back(face);
  }
  return made;
}

}  // namespace model
