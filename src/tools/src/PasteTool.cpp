// The Paste tool: a snapshot following the snapped pointer as a preview, pasted and selected on a click.
#include "tools/PasteTool.h"

#include <algorithm>
#include <array>
#include <utility>

#include "detail/DrawingSupport.h"
#include "drawing/BoxEdges.h"
#include "foundation/camera/FaceCameraTransform.h"
#include "foundation/cgmath/BBox3.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "tools/ElementOutline.h"
#include "tools/LockKeys.h"
#include "tools/Selection.h"

namespace tools {
namespace {

constexpr std::array<KeyHint, 3> kPasteHints{
    {{{"ESC"}, "Cancel"}, {{"SHIFT"}, "Lock inference"}, {{"ARROWS"}, "Lock axis"}}};

// Not consumed, asking for the Select tool: the placement is over.
ToolResult BackToSelect() {
  ToolEffect effect;
  effect.next_tool = ToolKind::kSelect;
  return effect;
}

// Past the outline limit the preview stands as boxes, as a moved large selection does: one per camera-facing run,
// which turns as the run did, and one around the points outside the runs. A frame then records a few dozen points
// however much the snapshot holds.
void AppendPreviewBoxes(const model::EntitySnapshot::PreviewBoxes& boxes, std::vector<cgmath::Point3<double>>& points,
                        std::vector<model::EntitySnapshot::FacingRun>& runs) {
  for (const model::EntitySnapshot::PreviewBoxes::Run& run : boxes.runs) {
    const uint64_t first = points.size();
    drawing::AppendBoxEdges(run.box, {}, points);
    runs.push_back({first, points.size(), run.transform});
  }
  if (boxes.rest) drawing::AppendBoxEdges(*boxes.rest, {}, points);
}

}  // namespace

void PasteTool::Reset(viewport::ToolView& view) {
  room_ = {};
  snapshot_.reset();
  stamp_.Clear();
  path_.reset();
  preview_points_.clear();
  facing_runs_.clear();
  anchor_.Clear();
  input_.Clear();
  clicks_.Reset();
  shift_lock_ = false;
  view.ResetInferenceLock();
  view.SetTooltip({});
}

void PasteTool::Start(ToolContext& context, model::EntitySnapshot snapshot, const cgmath::Affine3<double>& base,
                      cgmath::Point2<float> pointer, PlacementRequest request) {
  Reset(context.view);
  if (!context.document) return;
  request_ = std::move(request);
  snapshot_ = std::move(snapshot);
  stamp_.Capture(*context.document);
  path_ = context.document->path;
  base_ = base;
  // Inside a camera-facing component the whole context turns with it; nothing turns on its own.
  const bool runs_turn = !path_->GetFacingCameraPrefix();
  cgmath::Point3<double> anchor = cgmath::AsPoint(base_.Translation());
  if (request_.anchor) anchor = base_.TransformPoint(*request_.anchor);
  std::vector<model::EntitySnapshot::FacingRun> runs;
  if (auto points = snapshot_->GetPreviewPointsUpTo(path_->GetEntities(), base_, kMaxOutlinePoints, &runs)) {
    preview_points_ = std::move(*points);
    if (runs_turn) facing_runs_ = std::move(runs);
    if (!request_.anchor && !preview_points_.empty()) {
      cgmath::BBox3<double> box;
      for (const cgmath::Point3<double>& point : PlacePreview(context.view, {})) box.Grow(point);
      anchor = box.min;
    }
  } else {
    // The anchor still comes from the snapshot's own points, turned as PlacePreview would turn them.
    model::EntitySnapshot::RunTurn turn;
    if (runs_turn) {
      turn = [&camera = context.view.GetCamera()](const cgmath::Affine3<double>& placed) {
        return camera::FaceCameraTransform(cgmath::Affine3<double>::Translation({}).Compose(placed), camera);
      };
    }
    const model::EntitySnapshot::PreviewBoxes boxes = snapshot_->GetPreviewBoxes(path_->GetEntities(), base_, turn);
    if (!request_.anchor) anchor = boxes.turned_all.min;
    AppendPreviewBoxes(boxes, preview_points_, facing_runs_);
  }
  anchor_ = viewport::InputPoint::InputPointAt(anchor);
  room_ = snapshot_->MakeRoomToPaste(path_->GetEntities(), request_.use);
  static_cast<void>(OnPointerMove(context, 0, pointer));
}

std::vector<cgmath::Point3<double>> PasteTool::PlacePreview(const viewport::ToolView& view,
                                                            const cgmath::Vector3<double>& offset) const {
  std::vector<cgmath::Point3<double>> points = preview_points_;
  for (cgmath::Point3<double>& point : points) point = point + offset;
  for (const model::EntitySnapshot::FacingRun& run : facing_runs_) {
    const cgmath::Affine3<double> frame = cgmath::Affine3<double>::Translation(offset).Compose(run.transform);
    const cgmath::Affine3<double> turn = camera::FaceCameraTransform(frame, view.GetCamera());
    for (uint64_t i = run.begin; i < run.end && i < points.size(); ++i) points[i] = turn.TransformPoint(points[i]);
  }
  return points;
}

bool PasteTool::IsPlacing(const ToolContext& context, viewport::ToolView& view) {
  if (snapshot_ && path_ && stamp_.Matches(context)) return true;
  Reset(view);
  return false;
}

ToolResult PasteTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!IsPlacing(context, context.view)) return BackToSelect();
  last_pointer_ = position;
  // The anchor gives the inferences but not the free plane: the snapshot may lie far above its own origin, out of
  // reach of the pointer's ray, while it is placed on the ground under the pointer.
  if (auto picked = input_.PickOverGround(context.view, *path_, position, anchor_); !picked) {
    return std::unexpected(ToolErrorFromViewportError(picked.error()));
  }
  context.view.SetTooltip(std::string(input_.Label()));
  return detail::ConsumedWith(detail::PointReport(input_));
}

ToolResult PasteTool::OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  ToolResult moved = OnPointerMove(context, modifiers, position);
  if (moved && moved->consumed) {
    clicks_.Press(position, MonotonicNanoseconds());
  } else {
    clicks_.Reset();
  }
  return moved;
}

ToolResult PasteTool::OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  if (!clicks_.Release(position, MonotonicNanoseconds())) return Unconsumed();
  ToolResult moved = OnPointerMove(context, modifiers, position);
  if (!moved || !snapshot_ || !input_.IsValid()) return moved;

  room_.StopMapping();
  auto operation = detail::ModelOf(context).BeginOperation(request_.operation_name);
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  const cgmath::Vector3<double> offset = input_.Position() - anchor_.Position();
  const cgmath::Affine3<double> placement =
      path_->GetTransformation().Inverse().Compose(cgmath::Affine3<double>::Translation(offset)).Compose(base_);
  auto pasted = path_->GetEntities().PasteEntities(*operation, *snapshot_, placement, request_.use);
  // A last paste that failed may have used the snapshot up; the placement is then over.
  const auto failed = [&](const model::ModelError& error) -> ToolResult {
    if (snapshot_->IsSpent()) Reset(context.view);
    return std::unexpected(ToolErrorFromModelError(error));
  };
  if (!pasted) return failed(pasted.error());
  auto committed = operation->Commit();
  if (!committed) return failed(committed.error());

  Selection& selection = context.document->selection;
  selection.Clear();
  // An element the selection refuses is left out; the rest are still selected.
  for (const model::DrawingElement& element : *pasted) static_cast<void>(selection.Add(element));
  ToolEffect effect(true, std::move(*committed), detail::PointReport(input_));
  effect.next_tool = ToolKind::kSelect;
  Reset(context.view);
  return effect;
}

ToolResult PasteTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) {
  if (repeat) return Unconsumed();
  if (!IsPlacing(context, context.view)) return BackToSelect();
  switch (HandleLockKeyDown(shift_lock_, context.view, key, input_)) {
    case LockKeyOutcome::kHandled:
      return Consumed();
    case LockKeyOutcome::kLockChanged:
      return OnPointerMove(context, modifiers, last_pointer_);
    case LockKeyOutcome::kNotLockKey:
      break;
  }
  return Unconsumed();
}

ToolResult PasteTool::OnKeyUp(ToolContext& context, Key key, Modifiers modifiers) {
  if (!HandleLockKeyUp(shift_lock_, context.view, key)) return Unconsumed();
  return OnPointerMove(context, modifiers, last_pointer_);
}

void PasteTool::Draw(ToolContext& context) {
  if (!snapshot_ || !IsPlacing(context, context.view)) return;
  viewport::ToolView& view = context.view;
  const cgmath::Vector3<double> offset =
      input_.IsValid() ? input_.Position() - anchor_.Position() : cgmath::Vector3<double>{};
  view.SetOverlayColor({1.0f, 0.55f, 0.0f, 1.0f});
  view.SetOverlayLineWidth(1.5f);
  view.SetOverlayLineStyle(1);
  if (input_.IsValid()) view.DrawOverlayLines(PlacePreview(view, offset));
  input_.Draw(view);
}

ToolStatus PasteTool::Status() const {
  ToolStatus status;
  status.message = request_.prompt;
  status.key_hints = kPasteHints;
  return status;
}

}  // namespace tools
