// Drawing a polyline as curves: each segment is drawn like a straight edge, and the new edges are chained into
// curve records as they come.
#include <algorithm>
#include <numbers>
#include <optional>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/WorldReach.h"
#include "edits/detail/EdgeCurveCircle.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Material.h"
#include "model/ModelOperation.h"
#include "model/StopCheck.h"
#include "model/ValueChecks.h"
#include "model/Vertex.h"
#include "topology/detail/CurveChains.h"

namespace model {
namespace {
namespace curve_insertion {

// The curves one stroke creates, grown edge by edge in the order the segments report their edges.
class StrokeCurves {
 public:
  StrokeCurves(detail::MutationWriter& writer, uint64_t context) : writer_(writer), context_(context) {}

  // An edge already in a curve stays there and interrupts the stroke's curve; a plain edge continues the current
  // curve when it starts where that curve ends, and starts a new curve otherwise.
  void Take(EntityId edge) {
    const detail::EdgeRecord record = writer_.Read(edge).payload.Get<detail::EdgeRecord>();
    if (record.curve) {
      current_.reset();
      return;
    }
    if (!current_ || CurrentEnd() != record.start) {
      current_ = writer_.Create(EntityType::kCurve, detail::CurveRecord{});
      writer_.SetMember(context_, detail::ListNumber::kCurves, *current_, true);
      created_.push_back(*current_);
    }
    writer_.Edit(*current_).payload.Get<detail::CurveRecord>().edges.push_back(edge);
    writer_.Edit(edge).payload.Get<detail::EdgeRecord>().curve = *current_;
  }

  const std::vector<EntityId>& Created() const { return created_; }

 private:
  EntityId CurrentEnd() const {
    const EntityId last = detail::CurveEdgeList(writer_.Read(*current_)).back();
    return writer_.Read(last).payload.Get<detail::EdgeRecord>().end;
  }

  detail::MutationWriter& writer_;
  uint64_t context_;
  std::optional<EntityId> current_;
  std::vector<EntityId> created_;
};

// The vertex of `edge` at `point`: the nearer end, its start on a tie.
Vertex EndNearest(const Edge& edge, const cgmath::Point3<double>& point) {
  const Vertex start = edge.GetStart();
  const Vertex end = edge.GetEnd();
  return cgmath::Distance(end.GetPosition(), point) < cgmath::Distance(start.GetPosition(), point) ? end : start;
}

// Replaces the plain curve `curve` by a full circle with the same edges.
void MakeCircle(detail::MutationWriter& writer, uint64_t context, EntityId curve, const detail::StrokeCircle& circle) {
  detail::ArcCurveRecord arc;
  arc.edges = detail::CurveEdgeList(writer.Read(curve));
  arc.center = circle.center;
  arc.radius = circle.radius;
  arc.normal = circle.normal;
  arc.x_axis = circle.x_axis;
  arc.start_angle = 0.0;
  arc.end_angle = 2.0 * std::numbers::pi;
  arc.is_circle = true;
  const std::vector<EntityId> edges = arc.edges;
  writer.Delete(curve);
  const EntityId id = writer.Create(EntityType::kArcCurve, std::move(arc));
  writer.SetMember(context, detail::ListNumber::kCurves, id, true);
  for (const EntityId edge : edges) writer.Edit(edge).payload.Get<detail::EdgeRecord>().curve = id;
}

}  // namespace curve_insertion
}  // namespace

std::expected<EdgeInsertionResult, ModelError> Entities::AddCurve(const ModelOperation& operation,
                                                                  std::span<const cgmath::Point3<double>> points,
                                                                  bool recognize_circle, const FaceFill& fill) const {
  auto locked =
      detail::LockActiveState(state_, operation, "curve insertion requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  if (!IsValid() || points.size() < 2) {
    return std::unexpected(ModelError(ModelError::kGeometry, "a curve requires a valid context and two points"));
  }
  detail::ModelState& state = **locked;
  // Refused before the first segment is drawn, so that no part of the stroke is split against the model first.
  if (std::ranges::all_of(points, [](const cgmath::Point3<double>& p) { return cgmath::IsFinite(p); }) &&
      !detail::PointsStayInRange(state, context_, points)) {
    return std::unexpected(
        ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("curve points"), {}, {context_}));
  }
  // Every segment's insertion nests in this scope, so a failure part way takes the whole stroke back.
  detail::MutationWriter writer(state);
  curve_insertion::StrokeCurves curves(writer, context_);
  CrossingLog log;
  EdgeInsertionResult result;
  for (size_t i = 1; i < points.size(); ++i) {
    if (StopRequested()) return std::unexpected(StoppedError());
    const bool previous_ended_new = log.ends_new;
    auto inserted = InsertEdgeKeepingCurves(operation, points[i - 1], points[i], std::nullopt, fill, log);
    if (!inserted) return std::unexpected(std::move(inserted.error()));
    result.made_faces = result.made_faces || inserted->made_faces;
    // Where a new piece meets the previous segment, curves passing there may have to break.
    if (i > 1 && !inserted->edges.empty() && (previous_ended_new || log.starts_new)) {
      log.vertices.push_back(curve_insertion::EndNearest(inserted->edges.front(), points[i - 1]));
    }
    for (const Edge& edge : inserted->edges) curves.Take(edge.GetId());
  }

  for (const EntityId curve : curves.Created()) {
    for (const EntityId edge : detail::CurveEdgeList(writer.Read(curve))) result.edges.emplace_back(state_, edge);
  }
  if (recognize_circle && curves.Created().size() == 1 && result.edges.size() == points.size() - 1) {
    if (const std::optional<detail::StrokeCircle> circle = detail::FitStrokeCircle(points)) {
      curve_insertion::MakeCircle(writer, context_, curves.Created().front(), *circle);
    }
  }

  std::vector<EntityId> crossings;
  for (const Vertex& vertex : log.vertices) crossings.push_back(vertex.GetId());
  detail::RestoreCurveChains(writer, state, context_, crossings);
  writer.Finish();
  return result;
}

}  // namespace model
