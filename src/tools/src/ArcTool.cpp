// The arc tool's gesture: start, end and bulge clicks or typed values, tangent snaps, fillets and the committed curve.
#include "tools/ArcTool.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "detail/DrawingSupport.h"
#include "model/Model.h"
#include "viewport/InferenceType.h"

namespace tools {
namespace {

// Runs a gesture of three clicks that fix the arc's start, end and bulge. Each pointer move picks
// again for the current stage and chooses the arc's plane, and a click then freezes what was
// picked. Typed text competes with the pointer: a segment count changes segment_count_, while
// other text sets the bulge and holds the pointer still. PreviewPoints turns this state into the
// points that CommitArc adds to the model, after which Reset clears the gesture for the next arc.
constexpr double kArcSamePoint = 1e-9;
constexpr double kArcPlaneTolerance = 1e-9;

std::optional<ArcPlane> FirstPlaneHolding(const std::vector<ArcPlane>& planes, const cgmath::Point3<double>& point) {
  const auto found = std::ranges::find_if(
      planes, [&](const ArcPlane& plane) { return IsPointOnPlane(plane, point, kArcPlaneTolerance); });
  if (found == planes.end()) return std::nullopt;
  return *found;
}

// The plane through `start` spanned by an edge at `start` and an edge at `end`, when it holds `end`.
std::optional<ArcPlane> FirstPlaneAcrossEdges(const viewport::InputPoint& start, const viewport::InputPoint& end) {
  const std::vector<cgmath::Vector3<double>> end_directions = EdgeDirectionsAt(end);
  for (const cgmath::Vector3<double>& a : EdgeDirectionsAt(start)) {
    for (const cgmath::Vector3<double>& b : end_directions) {
      const cgmath::Vector3<double> normal = cgmath::Cross(a, b);
      // Parallel edges span no plane, and their near-zero cross product could not be normalized.
      if (cgmath::LengthSquared(normal) <= 1e-18) continue;
      const ArcPlane across{start.Position(), cgmath::Normalized(normal)};
      // The plane passes through the start by construction, so only the end is tested. With edges
      // along x at (0,0,0) and along y at (3,2,0), the normal is (0,0,1) and the end is accepted;
      // an end at (3,2,1) is refused for this pair.
      if (IsPointOnPlane(across, end.Position(), kArcPlaneTolerance)) return across;
    }
  }
  return std::nullopt;
}

}  // namespace

ArcTool::ArcTool() = default;

// Leaves segment_count_ and fillet_radius_ alone, so the next arc keeps the count and a
// double-click can still repeat the last fillet.
void ArcTool::Reset(ToolContext& context) {
  start_.reset();
  start_planes_.clear();
  end_.reset();
  tangent_candidates_.clear();
  corner_point_active_ = false;
  tangent_active_ = false;
  tangent_at_vertex_ = false;
  tangent_both_edges_ = false;
  stamp_.Clear();
  typed_.Clear();
  status_text_.clear();
  range_error_.clear();
  typed_bulge_point_.reset();
  pointer_.Clear();
  clicks_.Reset();
  context.view.ResetInferenceLock();
  context.view.SetTooltip({});
}

bool ArcTool::TypesSegmentCount() const {
  return !typed_.IsEmpty() && typed_.HasSegmentSuffix();
}

// True for text without the suffix at every stage, so a half-typed "12" counts as a bulge until
// its "s" arrives.
bool ArcTool::TypesBulge() const {
  return !typed_.IsEmpty() && !typed_.HasSegmentSuffix();
}

bool ArcTool::IsTyping() const {
  return !typed_.IsEmpty();
}

std::expected<void, ToolError> ArcTool::UpdatePointer(ToolContext& context, cgmath::Point2<float> position) {
  // Stored even when the move is ignored below, because the pick made once the typed text is gone
  // uses this position.
  last_pointer_position_ = position;
  if (!KeepsContext(context) || TypesBulge()) return {};
  status_text_.clear();
  // Both snap flags must be dropped before picking, or a snap from an earlier position would still
  // override the pointer in the preview and the report.
  corner_point_active_ = false;
  tangent_active_ = false;
  std::expected<void, viewport::ViewportError> picked;
  if (!start_) {
    picked = pointer_.Pick(context.view, detail::ActivePath(context), position);
  } else if (!end_) {
    picked = UpdateEndPointer(context, position);
  } else {
    picked = UpdateBulgePointer(context, position);
  }
  if (!picked) {
    context.view.SetTooltip({});
    return std::unexpected(ToolErrorFromViewportError(picked.error()));
  }
  SetTooltip(context);
  return {};
}

std::expected<void, viewport::ViewportError> ArcTool::UpdateEndPointer(ToolContext& context,
                                                                       cgmath::Point2<float> position) {
  viewport::ToolView& view = context.view;
  const model::InstancePath& path = detail::ActivePath(context);
  if (auto picked = pointer_.PickFrom(view, path, position, *start_); !picked) return picked;
  const cgmath::Point3<double> start = start_->Position();
  std::optional<ArcPlane> plane;
  if (pointer_.IsValid() && cgmath::Distance(pointer_.Position(), start) > kArcSamePoint) {
    const cgmath::Point3<double> end = pointer_.Position();
    // The order sets the preference: a plane known at the start that holds the end, then one at
    // the end that holds the start, then one spanned by an edge from each. The first match wins.
    plane = FirstPlaneHolding(start_planes_, end);
    if (!plane) plane = FirstPlaneHolding(CandidatePlanesAt(pointer_), start);
    if (!plane) plane = FirstPlaneAcrossEdges(*start_, pointer_);
  }
  if (plane) {
    SetArcPlane(*plane);
  } else {
    const cgmath::Affine3<double> frame = path.GetTransformation();
    const std::optional<cgmath::Plane3<double>> face_plane = start_->FacePlane();
    // With no shared plane, the arc lies in the start's face, or else in the plane of the active
    // path's own x and y axes, placed through the start.
    const ArcPlane fallback{
        start, cgmath::Normalized(face_plane ? face_plane->normal : cgmath::Cross(frame.XAxis(), frame.YAxis()))};
    std::optional<ArcPlane> chord_plane;
    // A snapped point off the fallback plane is worth keeping, so a plane containing the whole
    // chord is tried before the pointer is forced onto the fallback.
    if (SnapsToPointOrEdge(pointer_) && !IsPointOnPlane(fallback, pointer_.Position(), kArcPlaneTolerance)) {
      chord_plane = ChordPlane(*start_, pointer_, path);
    }
    if (chord_plane) {
      SetArcPlane(*chord_plane);
    } else {
      SetArcPlane(fallback);
      // Picks a second time, now constrained to the fallback plane, because the free pick above
      // may lie off it.
      if (auto picked = pointer_.PickOnPlane(view, path, position, *start_, fallback); !picked) return picked;
    }
  }
  FindEqualCornerDistance(context, position);
  return {};
}

std::expected<void, viewport::ViewportError> ArcTool::UpdateBulgePointer(ToolContext& context,
                                                                         cgmath::Point2<float> position) {
  viewport::ToolView& view = context.view;
  const model::InstancePath& path = detail::ActivePath(context);
  if (auto picked = pointer_.PickFrom(view, path, position, *start_); !picked) return picked;
  std::optional<ArcPlane> tilted;
  // Compares with committed_plane_, not arc_plane_, so a tilt lasts only while the pointer snaps
  // to something off the plane chosen at the end click.
  if (SnapsToPointOrEdge(pointer_) && !IsPointOnPlane(committed_plane_, pointer_.Position(), kArcPlaneTolerance)) {
    tilted = PlaneThroughPoints(start_->Position(), end_position_, pointer_.Position());
  }
  SetArcPlane(tilted.value_or(committed_plane_));
  // A tilted arc runs through the snapped point itself, so no tangent is looked for.
  if (tilted) return {};
  if (auto picked = pointer_.PickOnPlane(view, path, position, *start_, arc_plane_); !picked) return picked;
  FindTangent(context, position);
  return {};
}

void ArcTool::SetTooltip(ToolContext& context) const {
  std::string tooltip;
  if (corner_point_active_) {
    tooltip = "Equal Corner Distance";
  } else if (tangent_active_) {
    tooltip = tangent_both_edges_  ? "Tangent to Both Edges"
              : tangent_at_vertex_ ? "Tangent at Vertex"
                                   : "Tangent to Edge";
  } else {
    tooltip = pointer_.Label();
  }
  context.view.SetTooltip(std::move(tooltip));
}

void ArcTool::SetArcPlane(const ArcPlane& plane) {
  arc_plane_ = plane;
  // While the end is still open there is no chord, so only the plane is stored.
  if (!start_ || !end_) return;
  const cgmath::Vector3<double> chord = cgmath::Normalized(end_position_ - start_->Position());
  // A plane normal of (0,0,1) and a chord along (1,0,0) give (0,1,0), the side on which a bulge
  // counts as positive.
  bulge_direction_ = cgmath::Normalized(cgmath::Cross(plane.normal, chord));
  // The candidates depend on the plane, since edges outside it are dropped, so the list is
  // replaced here for the start and then extended for the end.
  tangent_candidates_ = TangentCandidatesAt(*start_, true, plane);
  std::ranges::move(TangentCandidatesAt(*end_, false, plane), std::back_inserter(tangent_candidates_));
}

std::optional<InferenceReport> ArcTool::CurrentInferenceReport() const {
  using viewport::InferenceType;
  if (TypesBulge()) {
    // Typed text that gives no usable bulge reports nothing instead of falling back to the
    // pointer.
    if (!typed_bulge_point_) return std::nullopt;
    return detail::TypedReport(*typed_bulge_point_);
  }
  if (!pointer_.IsValid()) return std::nullopt;
  if (corner_point_active_) {
    return InferenceReport{{static_cast<int32_t>(InferenceType::EqualCornerDistance)}, corner_point_};
  }
  if (tangent_active_) {
    const InferenceType type = tangent_both_edges_ ? InferenceType::TangentToBothEdges : InferenceType::TangentAtVertex;
    return InferenceReport{{static_cast<int32_t>(type)}, tangent_point_};
  }
  return detail::PointReport(pointer_);
}

ToolResult ArcTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  const std::optional<ClickRelease> release = clicks_.Release(position, MonotonicNanoseconds());
  if (!release) return Unconsumed();
  // The tool has no drag gesture.
  if (release->moved_beyond_slop) return ConsumedWithReport();
  // Picks at the release position, so the click does not rely on an earlier move event.
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  if (!pointer_.IsValid() || TypesSegmentCount()) return ConsumedWithReport();
  if (!start_) {
    start_ = detail::HeldCopy(pointer_);
    // Kept for the whole gesture, so that pointer moves can test these planes without gathering
    // them again.
    start_planes_ = CandidatePlanesAt(*start_);
    stamp_.Capture(*context.document);
    typed_.units = detail::ModelOf(context).GetUnitSettings();
    return ConsumedWithReport();
  }
  // Comes before the check for typed text, so a click also commits a typed bulge.
  if (end_) return CommitArc(context);
  if (!typed_.IsEmpty()) return ConsumedWithReport();
  // An end on top of the start would make a chord without direction. Such a click places nothing,
  // but a double-click there repeats the last fillet if a radius is stored.
  if (cgmath::Distance(pointer_.Position(), start_->Position()) <= kArcSamePoint) {
    if (fillet_radius_ && release->double_click && release->double_click_release) return RepeatFillet(context);
    return ConsumedWithReport();
  }
  // Must be taken before corner_point_active_ is cleared, or the report would name the plain
  // pointer instead of the equal corner distance.
  std::optional<InferenceReport> report = CurrentInferenceReport();
  end_ = detail::HeldCopy(pointer_);
  end_position_ = corner_point_active_ ? corner_point_ : pointer_.Position();
  corner_point_active_ = false;
  committed_plane_ = arc_plane_;
  // Sets the same plane again on purpose: now that end_ and end_position_ exist, the call goes on
  // to fill bulge_direction_ and tangent_candidates_.
  SetArcPlane(arc_plane_);
  return detail::ConsumedWith(std::move(report));
}

// The bulge comes from typed text first, then a tangent snap, then the pointer. Typed text without
// a valid bulge gives no preview at all, which also keeps CommitArc from adding a curve the user
// did not type.
std::optional<std::vector<cgmath::Point3<double>>> ArcTool::PreviewPoints() const {
  if (!start_ || !end_) return std::nullopt;
  cgmath::Point3<double> bulge;
  if (TypesBulge()) {
    if (!typed_bulge_point_) return std::nullopt;
    bulge = *typed_bulge_point_;
  } else if (tangent_active_) {
    bulge = tangent_point_;
  } else if (pointer_.IsValid()) {
    bulge = pointer_.Position();
  } else {
    return std::nullopt;
  }
  auto points = ArcPolyline(start_->Position(), end_position_, arc_plane_.normal, bulge, segment_count_);
  if (!points) return std::nullopt;
  return std::move(*points);
}

ToolResult ArcTool::CommitArc(ToolContext& context) {
  if (!KeepsContext(context) || !start_) return Unconsumed();
  if (!typed_.IsEmpty()) {
    EvaluateBulge(context);
    if (TypesSegmentCount()) return ConsumedWithReport();
  }
  const std::optional<std::vector<cgmath::Point3<double>>> points = PreviewPoints();
  if (!points) return ConsumedWithReport();
  std::optional<double> radius;
  if (tangent_active_ && tangent_both_edges_ && typed_.IsEmpty()) {
    // Computed before AddArcCurve, whose Reset clears the start and the tangent state needed here.
    radius = Circumradius(start_->Position(), end_position_, tangent_point_);
  }
  ToolResult result = AddArcCurve(context, *points);
  // A failed commit leaves the previously stored radius in place.
  if (result && result->consumed && radius) fillet_radius_ = radius;
  return result;
}

ToolResult ArcTool::AddArcCurve(ToolContext& context, std::span<const cgmath::Point3<double>> points) {
  auto operation = detail::ModelOf(context).BeginOperation("Draw arc");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  if (auto added = detail::AddWorldCurve(*operation, detail::ActivePath(context), points); !added) {
    return std::unexpected(ToolErrorFromModelError(added.error()));
  }
  // Read before Reset wipes the snap flags and the typed bulge it depends on.
  std::optional<InferenceReport> report = CurrentInferenceReport();
  std::optional<model::ModelChangeSet> changes;
  if (operation->HasChanges()) {
    auto committed = operation->Commit();
    if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
    changes = std::move(*committed);
  } else {
    // An operation that changed nothing is dropped instead of committed; the gesture still ends
    // normally, with no change set in the result.
    operation->Abort();
  }
  Reset(context);
  return ToolEffect(true, std::move(changes), std::move(report));
}

void ArcTool::EvaluateBulge(ToolContext& context) {
  // Cleared first, so text that fails to parse cannot leave an earlier bulge in force.
  typed_bulge_point_.reset();
  status_text_.clear();
  range_error_.clear();
  context.view.SetTooltip({});
  if (typed_.IsEmpty() || typed_.HasSegmentSuffix() || !start_ || !end_) return;
  const std::optional<double> distance = typed_.ParsePositiveLength();
  if (!distance) return;
  const cgmath::Point3<double> start = start_->Position();
  // The typed length has no side of its own, so the arc bulges to whichever side of the chord the
  // pointer is on, and to the positive side without a valid pointer.
  const bool pointer_below = pointer_.IsValid() && cgmath::Dot(pointer_.Position() - start, bulge_direction_) < 0;
  const double side = pointer_below ? -1 : 1;
  // Steps from the chord's middle: for a chord from (0,0,0) to (4,0,0), direction (0,1,0) and
  // distance 1, the candidate is (2,1,0), or (2,-1,0) with the pointer below.
  const cgmath::Point3<double> candidate = start + 0.5 * (end_position_ - start) + side * *distance * bulge_direction_;
  // The candidate counts only if an arc can be built through the same call the preview uses;
  // otherwise the reason is kept for the status line.
  if (const auto arc = ArcPolyline(start, end_position_, arc_plane_.normal, candidate, segment_count_)) {
    typed_bulge_point_ = candidate;
  } else {
    range_error_ = ShapeFaultMessage(arc.error());
  }
}

ToolResult ArcTool::OnCharacter(ToolContext& context, uint32_t character) {
  // The character event that follows a "+" or "-" key press.
  if (pending_sign_ != 0 && character == pending_sign_) {
    // Swallows just one character, so the key that changed the count does not also start a typed
    // value.
    pending_sign_ = 0;
    return ConsumedWithReport();
  }
  if (!KeepsContext(context) || !typed_.AcceptsCharacter(character)) return Unconsumed();
  typed_.Append(character);
  EvaluateBulge(context);
  return ConsumedWithReport();
}

ToolResult ArcTool::ApplyTypedSegmentCount(ToolContext& context) {
  const std::optional<int32_t> count = typed_.ParseSegmentCount(kFewestSegments, kMostSegments);
  // Text that is no count within the limits stays in place, so the measurement box can go on
  // showing why.
  if (!count) return ConsumedWithReport();
  segment_count_ = *count;
  typed_.Clear();
  // With the text now empty, this only clears the typed bulge, the messages and the tooltip; the
  // pointer update below sets the tooltip again.
  EvaluateBulge(context);
  if (auto updated = UpdatePointer(context, last_pointer_position_); !updated) return std::unexpected(updated.error());
  return ConsumedWithReport();
}

ToolResult ArcTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers) {
  if (!KeepsContext(context)) return Unconsumed();
  // Once text exists, these keys no longer change the count and are left to character input.
  if ((key == Key::kPlus || key == Key::kMinus) && typed_.IsEmpty()) {
    pending_sign_ = key == Key::kPlus ? '+' : '-';
    segment_count_ = std::clamp(segment_count_ + (key == Key::kPlus ? 1 : -1), kFewestSegments, kMostSegments);
    return ConsumedWithReport();
  }
  const bool has_input = !typed_.IsEmpty() || start_.has_value();
  // Must precede the general Enter case, because CommitArc consumes a typed count without applying
  // it. Auto-repeat is consumed with no action, so holding Enter commits once.
  if (key == Key::kEnter && TypesSegmentCount()) return repeat ? Consumed() : ApplyTypedSegmentCount(context);
  if (key == Key::kEnter && has_input) return repeat ? Consumed() : CommitArc(context);
  if (key == Key::kBackspace && has_input) {
    typed_.Backspace();
    EvaluateBulge(context);
    // Moves made while a bulge was typed were not picked, so deleting the last character has to
    // catch up with the pointer.
    if (typed_.IsEmpty()) {
      if (auto updated = UpdatePointer(context, last_pointer_position_); !updated) {
        return std::unexpected(updated.error());
      }
    }
    return ConsumedWithReport();
  }
  return Unconsumed();
}

ToolResult ArcTool::OnKeyUp(ToolContext&, Key key, Modifiers) {
  // Forgets the sign if no matching character came, so that a later "+" or "-" is not swallowed.
  if (key == Key::kPlus || key == Key::kMinus) pending_sign_ = 0;
  if (key == Key::kBackspace && start_) return Consumed();
  return Unconsumed();
}

}  // namespace tools
