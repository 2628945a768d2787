// The push/pull gesture: picking a face, following the pointer, snapping, typing a distance and repeating pulls.
#include "tools/ExtrudeTool.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "detail/DrawingSupport.h"
#include "detail/ElementHandles.h"
#include "detail/FrontPicks.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Entities.h"
#include "model/Loop.h"
#include "model/Model.h"
#include "model/MultiFaceExtrusion.h"
#include "model/ValueChecks.h"
#include "tools/LockKeys.h"
#include "tools/Selection.h"
#include "tools/ToolCommit.h"

namespace tools {
namespace {

// Runs the gesture through three phases: picking, extruding and adjusting. A press picks edges or
// a face and starts extruding; pointer moves measure the distance and refresh the preview; a
// release, a second click or Enter commits. After a commit the tool stays in adjusting, where a
// typed distance undoes the last edit and applies the extrusion again. Every input handler first
// calls KeepsGesture, which resets the tool when the context or the extruded elements are gone. A
// non-empty message_ stops a commit, and the plans hold what a face commit along the normal
// applies, so both must match the current distance.
constexpr float kExtrudePickAperture = 6;
constexpr std::string_view kNotADistance = "Enter a distance, optionally followed by mm, cm, m, in, ft, or yd.";

// Whether some edge of the face also bounds another face.
bool SharesAnEdge(const model::Face& face) {
  for (const model::Loop& loop : face.GetLoops()) {
    for (const model::EdgeUse& use : loop.GetEdgeUses()) {
      if (use.GetEdge().GetFaces().size() > 1) return true;
    }
  }
  return false;
}

}  // namespace

// Clears what belongs to one gesture. last_distance_ and separate_faces_ survive, so the next
// gesture can repeat the distance and keeps the toggle.
void ExtrudeTool::Reset(ToolContext& context) {
  phase_ = Phase::kPicking;
  hovered_face_.reset();
  hovered_selection_.clear();
  extruded_face_.reset();
  extruded_faces_.clear();
  candidate_edges_.clear();
  hovered_edge_.reset();
  extruded_edges_.clear();
  side_quads_.clear();
  axis_ = -1;
  was_selected_ = false;
  stamp_.Clear();
  preview_.reset();
  preparation_.reset();
  plan_.reset();
  faces_plan_.reset();
  minimum_distance_.reset();
  maximum_distance_.reset();
  inference_.reset();
  locked_distance_.reset();
  typed_.Clear();
  message_.clear();
  distance_ = 0;
  typed_sign_ = 1;
  distance_offset_ = 0;
  clicks_.Reset();
  pressed_while_extruding_ = false;
  resumed_ = false;
  context.view.SetTooltip({});
  context.view.ResetInferenceLock();
}

bool ExtrudeTool::KeepsGesture(ToolContext& context) {
  if (!KeepsContext(context)) return false;
  // Outside kExtruding the extruded elements may be invalid without ending anything; Commit does
  // its own checks when it adjusts.
  if (phase_ != Phase::kExtruding) return true;
  const auto valid = [](const model::Entity& entity) { return entity.IsValid(); };
  bool kept = false;
  // Which list is filled tells the kind of gesture: several faces, edges, or else the single face.
  if (ExtrudesSeveralFaces()) {
    kept = std::ranges::all_of(extruded_faces_, valid);
  } else if (!extruded_edges_.empty()) {
    kept = std::ranges::all_of(extruded_edges_, valid);
  } else {
    kept = extruded_face_ && extruded_face_->IsValid();
  }
  if (kept) return true;
  Reset(context);
  return false;
}

void ExtrudeTool::Deactivate(ToolContext& context) {
  Reset(context);
  separate_faces_ = false;
}

// Forgets the press but leaves the phase, the distance and the plan, so that Resume can carry on
// from them.
void ExtrudeTool::Suspend(ToolContext&) {
  clicks_.Reset();
  pressed_while_extruding_ = false;
}

void ExtrudeTool::Resume(ToolContext& context) {
  // The next measurement then sets an offset that keeps the face in place. At a distance of 3 with
  // the pointer reading 5, the offset becomes -2, and later moves continue from 3.
  if (KeepsGesture(context)) resumed_ = true;
}

bool ExtrudeTool::IsTyping() const {
  return !typed_.IsEmpty() && phase_ != Phase::kPicking;
}

ToolResult ExtrudeTool::ConsumedWithReport() const {
  return detail::ConsumedWith(inference_);
}

// Reports a problem the user can correct: the event is consumed without an error and the phase
// stays, so another distance can be tried.
ToolResult ExtrudeTool::Refuse(std::string message) {
  message_ = std::move(message);
  return KeepGoing();
}

ToolResult ExtrudeTool::KeepGoing() {
  pressed_while_extruding_ = false;
  return ConsumedWithReport();
}

std::vector<model::Face> ExtrudeTool::SelectedFacesWith(ToolContext& context, const model::Face& face) {
  const Selection& selection = context.document->selection;
  std::vector<model::Face> faces;
  if (!selection.Contains(face)) return faces;
  const model::Entities active = detail::ActivePath(context).GetEntities();
  // The selection can hold other kinds of elements and faces that the active entities do not
  // contain; neither can join this extrusion.
  for (const model::DrawingElement& element : selection.GetElements()) {
    if (element.GetType() == model::EntityType::kFace && element.IsValid() && active.Contains(element)) {
      faces.push_back(detail::As<model::Face>(element));
    }
  }
  // A lone selected face is reported as none, which sends it down the single-face path with its
  // limits and axis lock.
  if (faces.size() == 1) faces.clear();
  return faces;
}

ToolVoidResult ExtrudeTool::PickUnderPointer(ToolContext& context, cgmath::Point2<float> position) {
  // Everything is cleared before the pick, so a failed or empty pick leaves no stale hover. At
  // most one of hovered_edge_ and hovered_face_ is set afterwards.
  hovered_face_.reset();
  hovered_selection_.clear();
  candidate_edges_.clear();
  hovered_edge_.reset();
  message_.clear();
  // What lies in another context hides the active one's faces behind it.
  const auto picked = detail::FrontPicksInActiveContext(context, position, kExtrudePickAperture);
  if (!picked) return std::unexpected(picked.error());
  for (const model::DrawingElement& element : *picked) {
    // An edge that takes no edges (an unselected edge of a face) and other elements let the walk go on to the face
    // behind them.
    if (element.GetType() == model::EntityType::kEdge) {
      const model::Edge edge = detail::As<model::Edge>(element);
      candidate_edges_ = CollectEdges(context, edge);
      if (candidate_edges_.empty()) continue;
      hovered_edge_ = edge;
      break;
    }
    if (element.GetType() == model::EntityType::kFace) {
      hovered_face_ = detail::As<model::Face>(element);
      hovered_selection_ = SelectedFacesWith(context, *hovered_face_);
      break;
    }
  }
  return {};
}

ToolResult ExtrudeTool::StartFace(ToolContext& context, cgmath::Point2<float> position) {
  const model::Face face = *hovered_face_;
  const cgmath::Affine3<double> world = detail::ActivePath(context).GetTransformation();
  const std::vector<std::vector<cgmath::Point3<double>>> loops = face.LoopPolygons(world);
  const std::optional<cgmath::Vector3<double>> normal =
      loops.empty() ? std::nullopt : geometry::PolygonNormal(loops.front());
  const auto ray = context.view.PickRay(position);
  // A face seen edge-on gives no anchor on its plane.
  if (!normal || !ray || std::abs(cgmath::Dot(ray->direction, *normal)) < 1e-9) return Unconsumed();

  std::vector<model::Face> together = SelectedFacesWith(context, face);
  minimum_distance_.reset();
  maximum_distance_.reset();
  // Several faces are planned in full at every distance; one face is analysed once here and planned from that.
  if (together.empty()) {
    // Planning at distance 0 yields the limits for the pointer. On failure the function returns
    // before the phase changes, so no gesture starts.
    auto prepared = face.PrepareExtrusion(world);
    if (!prepared) return std::unexpected(ToolErrorFromModelError(prepared.error()));
    auto planned = model::PlanPreparedExtrusion(face, *prepared, 0);
    if (!planned) return std::unexpected(ToolErrorFromModelError(planned.error()));
    // Moved only now because the plan above still reads it.
    preparation_ = std::move(*prepared);
    minimum_distance_ = planned->GetPreview().min_distance;
    maximum_distance_ = planned->GetPreview().max_distance;
  }

  world_transform_ = world;
  extruded_faces_ = std::move(together);
  was_selected_ = context.document->selection.Contains(face);
  const double along = cgmath::Dot(*normal, ray->direction);
  // Where the pick ray meets the face's plane; the edge-on check above keeps the divisor away from
  // 0. For a plane at z = 2 with normal (0, 0, 1) and a ray going down from (0, 0, 10), the factor
  // is -8 / -1 = 8 and the anchor is (0, 0, 2).
  anchor_ = ray->origin + (cgmath::Dot(*normal, loops.front().front() - ray->origin) / along) * ray->direction;
  face_normal_ = *normal;
  direction_ = *normal;
  axis_ = -1;
  joined_ = SharesAnEdge(face);
  // A normal pointing at the viewer gives 1 and one pointing away gives -1, so a positive typed
  // length pulls the face toward the viewer in both cases.
  view_sign_ = along < 0 ? 1 : -1;
  typed_sign_ = 1;
  extruded_face_ = face;
  // distance_ and distance_offset_ are not set here, unlike in StartEdges; after an adjusted
  // extrusion it is the Reset in OnLeftButtonDown that clears them.
  return StartExtruding(context, position);
}

ToolResult ExtrudeTool::StartExtruding(ToolContext& context, cgmath::Point2<float> position) {
  phase_ = Phase::kExtruding;
  // The stamp's revision is what Commit later hands to RestoreLastEdit and CommitToolOperation.
  stamp_.Capture(*context.document);
  typed_.units = detail::ModelOf(context).GetUnitSettings();
  press_position_ = position;
  last_pointer_ = position;
  clicks_.Press(position, MonotonicNanoseconds());
  // Comes last because the preview depends on the direction, the elements and the transform the
  // callers have set.
  RefreshPreview(context);
  return ConsumedWithReport();
}

// On failure the previous plan and preview stay as they were, and the caller decides whether to
// drop them.
std::expected<void, model::ModelError> ExtrudeTool::PlanFaces(ToolContext& context, double distance) {
  if (!ExtrudesSeveralFaces()) {
    auto planned = model::PlanPreparedExtrusion(*extruded_face_, preparation_, distance);
    if (!planned) return std::unexpected(std::move(planned.error()));
    // The preview is read before the plan is moved from.
    preview_ = planned->GetPreview();
    plan_ = std::move(*planned);
    return {};
  }
  auto planned = detail::ActivePath(context).GetEntities().PlanFaceExtrusion(extruded_faces_, distance, separate_faces_,
                                                                             world_transform_, extruded_face_);
  if (!planned) return std::unexpected(std::move(planned.error()));
  faces_plan_ = std::move(*planned);
  preview_ = model::GetFaceExtrusionPreview(faces_plan_);
  return {};
}

void ExtrudeTool::RefreshPreview(ToolContext& context) {
  message_.clear();
  // The extrusion is already in the model while adjusting, so there is nothing to preview and just
  // the message is cleared.
  if (phase_ == Phase::kAdjusting) return;
  if (!extruded_edges_.empty()) {
    PreviewEdges();
    return;
  }
  if (axis_ >= 0) {
    PreviewAlongAxis();
    return;
  }
  if (auto planned = PlanFaces(context, distance_); !planned) {
    message_ = std::move(planned.error().message);
    // Without a plan, SettleDistance plans again at commit, which brings the message back and
    // stops the commit. A plan left in place would apply an earlier distance.
    plan_.reset();
    faces_plan_.reset();
    preview_.reset();
  }
  context.view.SetTooltip(inference_ ? "Perpendicular to face" : "");
}

void ExtrudeTool::SettleDistance(ToolContext& context) {
  if (typed_.IsEmpty()) {
    // Edges never set a plan, so their preview and its direction check always run again here.
    if (!plan_ && !faces_plan_) RefreshPreview(context);
    return;
  }
  const std::optional<double> typed = typed_.ParseLength();
  if (!typed) {
    message_ = kNotADistance;
    return;
  }
  // typed_sign_ follows the side the pointer last pulled to. With a view sign of 1 and the face
  // pushed in, a typed 2 gives -2, and a typed -2 reverses it to 2.
  const double distance = *typed * view_sign_ * typed_sign_;
  if (!model::IsInCoordinateRange(distance)) {
    message_ = model::CoordinateRangeMessage("The distance") + ".";
    return;
  }
  const bool plans = axis_ < 0 && extruded_edges_.empty();
  // While adjusting, planning has to wait until Commit has restored the model, because the current
  // one already contains the extrusion.
  if (phase_ == Phase::kExtruding && plans) {
    // Planned before distance_ changes, so a refused length leaves the distance and preview as
    // they were.
    if (auto planned = PlanFaces(context, distance); !planned) {
      message_ = std::move(planned.error().message);
      return;
    }
  }
  message_.clear();
  distance_ = distance;
  if (!plans) RefreshPreview(context);
}

ToolResult ExtrudeTool::Commit(ToolContext& context) {
  SettleDistance(context);
  if (!message_.empty()) return KeepGoing();
  const bool adjusting = phase_ == Phase::kAdjusting;
  const bool edges = !extruded_edges_.empty();
  // KeepsGesture does not check the edges while adjusting, so they are checked here, before an
  // operation is opened.
  if (edges && !std::ranges::all_of(extruded_edges_, [](const model::Edge& edge) { return edge.IsValid(); })) {
    return std::unexpected(ToolError{ToolError::kModel, "The extruded edges no longer exist."});
  }
  auto operation = detail::ModelOf(context).BeginOperation("Extrude");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  if (adjusting) {
    // Takes the last extrusion back first, so the new distance replaces it: 3 typed after an
    // extrusion of 2 gives 3, not 5.
    if (auto restored = operation->RestoreLastEdit(stamp_.Revision()); !restored) {
      return std::unexpected(ToolErrorFromModelError(restored.error()));
    }
    // The reopened model is not the one the preparation saw.
    if (ExtrudesSeveralFaces()) {
      if (auto planned = PlanFaces(context, distance_); !planned) return Refuse(std::move(planned.error().message));
    } else if (axis_ < 0 && !edges) {
      auto planned = extruded_face_->PlanExtrusion(distance_, world_transform_);
      if (!planned) return Refuse(std::move(planned.error().message));
      plan_ = std::move(*planned);
    }
  }

  std::vector<model::DrawingElement> result;
  if (edges) {
    // At a distance of practically zero the sweep is skipped and the result stays empty.
    if (std::abs(distance_) > 1e-9) {
      auto applied = ApplyEdges(context, *operation);
      if (!applied) {
        // The operation is aborted, but the gesture survives so that another axis or distance can
        // be chosen. A plan that fails to apply to faces resets the tool instead.
        operation->Abort();
        return Refuse(std::move(applied.error()));
      }
      result = std::move(*applied);
    }
  } else if (ExtrudesSeveralFaces()) {
    auto applied = model::ApplyFaceExtrusionPlan(detail::ActivePath(context).GetEntities(), *operation, faces_plan_);
    if (!applied) {
      operation->Abort();
      Reset(context);
      return std::unexpected(ToolErrorFromModelError(applied.error()));
    }
    result.assign(applied->begin(), applied->end());
  } else if (axis_ < 0) {
    // plan_ is set at this point: SettleDistance or the replanning above made it, or a message has
    // already ended the commit.
    auto applied = extruded_face_->ApplyExtrusionPlan(*operation, *plan_);
    if (!applied) {
      operation->Abort();
      Reset(context);
      return std::unexpected(ToolErrorFromModelError(applied.error()));
    }
    // An extrusion may leave no face to report, in which case nothing is selected.
    if (applied->face) result.push_back(*applied->face);
  } else {
    if (!extruded_face_->IsValid()) {
      return std::unexpected(ToolError{ToolError::kModel, "The extruded face no longer exists."});
    }
    // The world offset in the context's own units; only the linear part applies to a vector.
    const cgmath::Vector3<double> offset = world_transform_.Inverse().TransformVector(distance_ * direction_);
    // In a context scaled by 2, a world offset of 6 arrives here as 3.
    auto applied = extruded_face_->ExtrudeAlong(detail::ActivePath(context).GetEntities(), *operation, offset);
    if (!applied) {
      operation->Abort();
      return Refuse(std::move(applied.error().message));
    }
    if (applied->face) result.push_back(*applied->face);
  }

  // Nothing changed, so no edit is committed and the tool goes back to picking.
  if (!operation->HasChanges()) {
    operation->Abort();
    Reset(context);
    return Consumed();
  }
  auto committed = CommitToolOperation(*operation, adjusting, stamp_.Revision());
  if (!committed) {
    operation->Abort();
    Reset(context);
    return std::unexpected(ToolErrorFromModelError(committed.error()));
  }
  SelectResult(context, result);
  // Done after the commit so that the stamp holds the new revision, which the next adjustment
  // passes to RestoreLastEdit.
  stamp_.Refresh(*context.document);
  // Stored relative to the viewer, and just for pulls along the normal, so that it can be reused
  // on a face seen from its other side.
  if (axis_ < 0 && !edges) last_distance_ = distance_ * view_sign_;

  // Taken out before EnterAdjusting, which clears inference_.
  std::optional<InferenceReport> report = std::move(inference_);
  EnterAdjusting(context);
  return ToolEffect(true, std::move(*committed), std::move(report));
}

// Ends the preview but keeps the extruded elements, direction, transform, distance and signs,
// because a typed correction runs the same extrusion again from them.
void ExtrudeTool::EnterAdjusting(ToolContext& context) {
  phase_ = Phase::kAdjusting;
  clicks_.Reset();
  pressed_while_extruding_ = false;
  resumed_ = false;
  hovered_face_.reset();
  preview_.reset();
  side_quads_.clear();
  preparation_.reset();
  plan_.reset();
  faces_plan_.reset();
  inference_.reset();
  locked_distance_.reset();
  typed_.Clear();
  context.view.SetTooltip({});
  context.view.ResetInferenceLock();
}

// The change is committed by now: a selection that refuses the result costs the selection, not the change.
void ExtrudeTool::SelectResult(ToolContext& context, std::span<const model::DrawingElement> result) {
  // The result replaces the selection only when the pressed element was selected before the
  // gesture.
  if (!was_selected_ || result.empty()) return;
  Selection& selection = context.document->selection;
  auto applied = selection.Apply(result, SelectionMode::kReplace);
  if (applied) return;
  spdlog::warn("Extrude could not select its result: {}", applied.error().message);
  selection.Clear();
  // Adding one by one lets the elements the selection accepts stay selected even if another is
  // refused.
  for (const model::DrawingElement& element : result) (void)selection.Add(element);
}

ToolResult ExtrudeTool::RepeatLastDistance(ToolContext& context) {
  // A last distance of 2 becomes -2 on a face whose normal points away from the viewer, so it
  // again moves toward the viewer.
  const double repeated = view_sign_ * *last_distance_;
  if ((minimum_distance_ && repeated < *minimum_distance_) || (maximum_distance_ && repeated > *maximum_distance_)) {
    return Refuse("The face can't be extruded by the last distance, " + typed_.FormatLength(*last_distance_) + ".");
  }
  distance_ = repeated;
  typed_sign_ = *last_distance_ < 0 ? -1 : 1;
  inference_.reset();
  // The press and release have just planned the pointer's distance. Dropping that plan makes
  // SettleDistance plan the repeated one, which relies on nothing being typed.
  plan_.reset();
  faces_plan_.reset();
  preview_.reset();
  return Commit(context);
}

ToolResult ExtrudeTool::OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  if (!KeepsGesture(context)) return Unconsumed();
  if (phase_ == Phase::kExtruding) {
    // Marks this as the second press, whose release commits even without a drag.
    pressed_while_extruding_ = true;
    clicks_.Press(position, MonotonicNanoseconds());
    if (auto measured = MeasureDistance(context, modifiers, position); !measured) {
      return std::unexpected(measured.error());
    }
    return ConsumedWithReport();
  }
  // A press while adjusting starts a new extrusion, so typed text and the previous elements are
  // dropped before the pick.
  if (phase_ == Phase::kAdjusting) Reset(context);
  if (auto picked = PickUnderPointer(context, position); !picked) return std::unexpected(picked.error());
  // Edges win here because a pick that found edges stopped before reaching a face.
  if (!candidate_edges_.empty()) return StartEdges(context, position);
  if (!hovered_face_) return Unconsumed();
  return StartFace(context, position);
}

ToolResult ExtrudeTool::OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  if (!KeepsGesture(context)) return Unconsumed();
  if (phase_ == Phase::kPicking || !clicks_.IsPressed()) return Unconsumed();
  const std::optional<ClickRelease> release = clicks_.Release(position, MonotonicNanoseconds());
  // Measures at the release position, so the commit uses where the button came up and not the last
  // move event.
  if (auto measured = MeasureDistance(context, modifiers, position); !measured) {
    return std::unexpected(measured.error());
  }
  if (!pressed_while_extruding_) {
    // A click without a drag leaves the face following the pointer until the next click.
    if (!release->dragged && !release->moved_beyond_slop) return ConsumedWithReport();
    return Commit(context);
  }
  // A double click repeats the last distance for faces; typed text takes precedence and is
  // committed instead.
  if (!release->dragged && release->double_click && release->double_click_release && extruded_edges_.empty() &&
      last_distance_ && typed_.IsEmpty()) {
    return RepeatLastDistance(context);
  }
  return Commit(context);
}

ToolResult ExtrudeTool::OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  if (!KeepsGesture(context)) return Unconsumed();
  if (phase_ == Phase::kExtruding) {
    if (auto measured = MeasureDistance(context, modifiers, position); !measured) {
      return std::unexpected(measured.error());
    }
  } else if (phase_ == Phase::kPicking || typed_.IsEmpty()) {
    if (auto picked = PickUnderPointer(context, position); !picked) return std::unexpected(picked.error());
  }
  return ConsumedWithReport();
}

ToolResult ExtrudeTool::OnCharacter(ToolContext& context, uint32_t character) {
  if (!KeepsGesture(context)) return Unconsumed();
  if (phase_ == Phase::kPicking || !typed_.AcceptsCharacter(character)) return Unconsumed();
  // Typing alone does not change distance_ or the preview; the text is read at commit, and until
  // then it keeps pointer moves from changing the distance.
  typed_.Append(character);
  message_.clear();
  return Consumed();
}

ToolResult ExtrudeTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) {
  if (!KeepsGesture(context)) return Unconsumed();
  if (key == Key::kAlt && !repeat && phase_ != Phase::kAdjusting &&
      (ExtrudesSeveralFaces() || !hovered_selection_.empty())) {
    separate_faces_ = !separate_faces_;
    if (phase_ == Phase::kExtruding) RefreshPreview(context);
    return Consumed();
  }
  if (phase_ == Phase::kPicking) return Unconsumed();
  // Shift holds a distance that came from a snap. MeasureDistance uses it for as long as the
  // modifier is down, wherever the pointer goes.
  if (key == Key::kShift && !repeat && inference_) locked_distance_ = distance_;
  if (const int32_t axis = AxisIndexForArrowKey(key);
      axis >= 0 && !repeat && phase_ == Phase::kExtruding && !ExtrudesSeveralFaces()) {
    // Pressing the arrow of the locked axis again releases the lock.
    SetAxis(axis == axis_ ? -1 : axis);
    // The offset was measured along the old direction and means nothing on the new line.
    distance_offset_ = 0;
    resumed_ = false;
    if (auto measured = MeasureDistance(context, modifiers, last_pointer_); !measured) {
      return std::unexpected(measured.error());
    }
    // With typed text MeasureDistance returns before refreshing, so the preview is brought onto
    // the new axis here.
    RefreshPreview(context);
    return ConsumedWithReport();
  }
  if (key == Key::kBackspace) {
    typed_.Backspace();
    message_.clear();
    // With the last character gone, the preview returns to the distance held since typing began,
    // until the pointer moves again.
    if (typed_.IsEmpty()) RefreshPreview(context);
    return Consumed();
  }
  if (key == Key::kEnter && !repeat) {
    // Without a new length there is nothing to adjust, so the last edit is not reopened.
    if (phase_ == Phase::kAdjusting && typed_.IsEmpty()) return Consumed();
    return Commit(context);
  }
  return key == Key::kShift ? Consumed() : Unconsumed();
}

ToolResult ExtrudeTool::OnKeyUp(ToolContext& context, Key key, Modifiers) {
  if (!KeepsGesture(context)) return Unconsumed();
  // From the next measurement on, the distance follows the pointer again.
  if (key == Key::kShift) locked_distance_.reset();
  if (phase_ != Phase::kPicking && (key == Key::kShift || key == Key::kBackspace)) return Consumed();
  return Unconsumed();
}

}  // namespace tools
