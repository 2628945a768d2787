// The freehand tool: sampling a dragged stroke into a polyline curve and making it finer or coarser afterwards.
#include "tools/FreehandTool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "detail/DrawingSupport.h"
#include "model/EdgeUse.h"
#include "model/Loop.h"
#include "tools/StrokeSimplification.h"
#include "tools/ToolCommit.h"

namespace tools {
namespace {

constexpr float kSampleSpacingPixels = 2;
constexpr float kClosingPixels = 8;
// Points closer than this count as the same point, both for samples and for edge crossings.
constexpr double kFreehandTolerance = 1e-9;
constexpr double kParallelTolerance = 1e-12;
// Compared with a squared length, so it stands for a cross product of length 1e-9.
constexpr double kDegenerateSquared = 1e-18;
constexpr drawing::OverlayColor kOffAxisStrokeColor{0.65f, 0.15f, 0.65f, 1};
constexpr drawing::OverlayColor kCurvePointColor{0.15f, 0.35f, 0.85f, 1};

constexpr std::array kFreehandDrawingHints{KeyHint{{"ESC"}, "Cancel"}};
constexpr std::array kFreehandIdleHints{KeyHint{{"ARROWS"}, "Lock plane"}};
constexpr std::array kFreehandAdjustHints{KeyHint{{"ARROWS"}, "Lock plane"}, KeyHint{{"CTRL", "+"}, "More segments"},
                                          KeyHint{{"CTRL", "-"}, "Fewer segments"}};

float PixelDistance(cgmath::Point2<float> a, cgmath::Point2<float> b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

bool IsArrowKey(Key key) {
  return key == Key::kLeft || key == Key::kRight || key == Key::kUp || key == Key::kDown;
}

// The normal of a face's outer loop under `transform`: the first cross product of two consecutive loop edges that
// does not vanish, walking from the first edge use's start.
std::optional<cgmath::Vector3<double>> OuterLoopNormal(const model::Face& face,
                                                       const cgmath::Affine3<double>& transform) {
  std::vector<cgmath::Point3<double>> corners;
  for (const model::EdgeUse& use : face.GetOuterLoop().GetEdgeUses()) {
    corners.push_back(transform.TransformPoint(use.GetStart().GetPosition()));
  }
  const size_t n = corners.size();
  for (size_t i = 0; i < n; ++i) {
    // Indices wrap around the loop, and a loop without corners never gets here. For corners (0,0),
    // (1,0), (2,0), (2,1) the first product is zero because the edges are collinear, and the
    // second gives the z direction.
    const cgmath::Vector3<double> normal =
        cgmath::Cross(corners[(i + 1) % n] - corners[i], corners[(i + 2) % n] - corners[(i + 1) % n]);
    if (cgmath::LengthSquared(normal) > kDegenerateSquared) return cgmath::Normalized(normal);
  }
  return std::nullopt;
}

// A valid point floating in empty space doesn't count, which lets UpdatePointer put it on the
// drawing plane instead.
bool HasSnap(const viewport::InputPoint& point) {
  return point.IsValid() && (point.Face() || point.SnappedElement() || point.EndpointElement());
}

}  // namespace

FreehandTool::FreehandTool() = default;

// Also forgets the finished stroke and the plane lock, so after this the last curve can no longer
// be refined. The curve itself stays in the model.
void FreehandTool::Reset(ToolContext& context) {
  pointer_.Clear();
  last_sample_.Clear();
  stamp_.Clear();
  stroke_.clear();
  last_curve_.clear();
  pins_.clear();
  drawing_ = false;
  last_curve_present_ = false;
  plane_lock_.reset();
  segment_count_ = 0;
  context.view.ResetInferenceLock();
  context.view.SetTooltip({});
}

void FreehandTool::Suspend(ToolContext& context) {
  Reset(context);
}

bool FreehandTool::WantsEveryPointerMove() const {
  return drawing_;
}

// A locked plane comes first, then the face under the pointer, then the red-green plane of the
// active context. The last case also serves the Up lock, which has no branch of its own.
cgmath::Vector3<double> FreehandTool::DrawingPlaneNormal(const model::InstancePath& path) const {
  if (!plane_lock_) {
    if (const std::optional<model::Face> face = pointer_.Face()) {
      const cgmath::Affine3<double> transform = pointer_.FaceTransform().value_or(cgmath::Affine3<double>());
      if (const auto normal = OuterLoopNormal(*face, transform)) return *normal;
    }
  }
  const cgmath::Affine3<double> frame = path.GetTransformation();
  const cgmath::Vector3<double>& red = frame.XAxis();
  const cgmath::Vector3<double>& green = frame.YAxis();
  const cgmath::Vector3<double>& blue = frame.ZAxis();
  // A cross product instead of the red axis itself, so the normal is square to the green-blue
  // plane even if the context's axes are skewed.
  if (plane_lock_ == Key::kRight) return cgmath::Normalized(cgmath::Cross(green, blue));
  if (plane_lock_ == Key::kLeft) return cgmath::Normalized(cgmath::Cross(blue, red));
  return cgmath::Normalized(cgmath::Cross(red, green));
}

std::expected<void, ToolError> FreehandTool::UpdatePointer(ToolContext& context, cgmath::Point2<float> position) {
  // Stored before the context check, so that OnKeyDown can pick again at this spot without a
  // pointer move.
  last_pointer_position_ = position;
  if (!KeepsContext(context)) return {};
  viewport::ToolView& view = context.view;
  const model::InstancePath& path = detail::ActivePath(context);
  if (auto picked = pointer_.Pick(view, path, position); !picked) {
    return std::unexpected(ToolErrorFromViewportError(picked.error()));
  }
  if (drawing_ && !stroke_.empty()) {
    const cgmath::Point3<double> last = stroke_.back();
    const bool on_plane = pointer_.IsValid() && detail::LiesOnPlane(pointer_.Position(), last, plane_normal_);
    // Under a lock a pick counts only if it lies on the plane through the last sample. Without one
    // any snap counts, so the stroke may leave its plane and run over faces.
    if ((plane_lock_ && on_plane) || (!plane_lock_ && HasSnap(pointer_))) {
      // Turns the plane to the face being crossed, so a stroke that runs off its edge carries on
      // in that face's plane.
      if (!plane_lock_ && pointer_.Face()) plane_normal_ = DrawingPlaneNormal(path);
    } else {
      // Otherwise the pointer is projected onto the plane through the last sample. A ray that
      // misses the plane is no error: the pointer stays cleared and AddSample skips it.
      auto crossing = detail::PickRayOnPlane(view, position, last, plane_normal_);
      if (!crossing) return std::unexpected(ToolErrorFromViewportError(crossing.error()));
      pointer_.Clear();
      if (*crossing) pointer_ = viewport::InputPoint::InputPointAt(**crossing);
    }
    // Closing needs at least three points and a pointer within 8 pixels of the press. Under a lock
    // the start must also lie on the current plane, or closing would pull the stroke off it.
    if (stroke_.size() > 2 && PixelDistance(position, press_position_) <= kClosingPixels && pointer_.IsValid() &&
        (!plane_lock_ || detail::LiesOnPlane(stroke_.front(), last, plane_normal_))) {
      pointer_ = detail::HeldCopy(viewport::InputPoint::InputPointAt(stroke_.front()));
    }
  }
  view.SetTooltip(plane_lock_ ? std::string("Drawing plane locked") : std::string(pointer_.Label()));
  return {};
}

ToolResult FreehandTool::ConsumedWithReport() const {
  return detail::ConsumedWith(detail::PointReport(pointer_));
}

ToolResult FreehandTool::OnLeftButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!KeepsContext(context) || drawing_) return Unconsumed();
  // The earlier curve stops being adjustable as soon as a new press begins, even if that press
  // finds no valid point. The plane lock is kept, since it was set for this stroke.
  last_curve_present_ = false;
  stroke_.clear();
  last_curve_.clear();
  pins_.clear();
  stamp_.Clear();
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  if (pointer_.IsValid()) {
    stamp_.Capture(*context.document);
    // UpdatePointer projects every later point onto this plane, so it has to be set before
    // drawing_ turns true.
    plane_normal_ = DrawingPlaneNormal(detail::ActivePath(context));
    stroke_.push_back(pointer_.Position());
    last_sample_ = pointer_;
    last_sample_position_ = position;
    // Stays fixed for the closing test, while last_sample_position_ moves on with each sample for
    // the spacing test.
    press_position_ = position;
    drawing_ = true;
  }
  return ConsumedWithReport();
}

// When two successive samples lie on different faces, adds the point where the stroke crosses
// their shared edge. Without it the segment between them would cut the corner instead of bending
// at the edge.
void FreehandTool::PinEdgeCrossing(ToolContext& context, cgmath::Point2<float> position) {
  const std::optional<model::Face> previous = last_sample_.Face();
  const std::optional<model::Face> current = pointer_.Face();
  // Both faces must share one transform, because the edge ends below are all placed with the
  // current face's.
  if (!previous || !current || *previous == *current || last_sample_.FaceTransform() != pointer_.FaceTransform()) {
    return;
  }
  const auto from = context.view.PickRay(last_sample_position_);
  const auto to = context.view.PickRay(position);
  if (!from || !to) return;
  // The plane the pointer swept between the two samples.
  const cgmath::Vector3<double> swept = cgmath::Cross(from->direction, (to->origin + to->direction) - from->origin);
  const cgmath::Affine3<double> transform = pointer_.FaceTransform().value_or(cgmath::Affine3<double>());
  std::vector<model::Edge> current_edges;
  for (const model::Loop& loop : current->GetLoops()) {
    for (const model::EdgeUse& use : loop.GetEdgeUses()) current_edges.push_back(use.GetEdge());
  }
  for (const model::Loop& loop : previous->GetLoops()) {
    for (const model::EdgeUse& use : loop.GetEdgeUses()) {
      // Only an edge used by both faces can be where the stroke passed from one to the other.
      if (std::ranges::find(current_edges, use.GetEdge()) == current_edges.end()) continue;
      const cgmath::Point3<double> a = transform.TransformPoint(use.GetStart().GetPosition());
      const cgmath::Point3<double> b = transform.TransformPoint(use.GetEnd().GetPosition());
      const double across = cgmath::Dot(swept, b - a);
      if (std::abs(across) <= kParallelTolerance) continue;
      // Fraction of the way from a to b: with across at 4 and a numerator of 1 the crossing lies a
      // quarter along the edge. Values outside 0 to 1 miss the edge itself.
      const double t = cgmath::Dot(swept, from->origin - a) / across;
      if (t < 0 || t > 1) continue;
      const cgmath::Point3<double> crossing = a + t * (b - a);
      if (cgmath::Distance(crossing, stroke_.back()) > kFreehandTolerance &&
          cgmath::Distance(crossing, pointer_.Position()) > kFreehandTolerance) {
        // The index is stored before the push, so it names the point about to be added.
        pins_.push_back(stroke_.size());
        stroke_.push_back(crossing);
      } else if (stroke_.size() > 1 && cgmath::Distance(crossing, stroke_.back()) <= kFreehandTolerance) {
        if (pins_.empty() || pins_.back() != stroke_.size() - 1) pins_.push_back(stroke_.size() - 1);
      }
    }
  }
}

void FreehandTool::AddSample(ToolContext& context, cgmath::Point2<float> position, bool final_sample) {
  if (!pointer_.IsValid() || stroke_.empty()) return;
  if (cgmath::Distance(pointer_.Position(), stroke_.back()) <= kFreehandTolerance) return;
  // The last sample ignores the spacing so that the stroke ends where the button was released.
  if (!final_sample && PixelDistance(position, last_sample_position_) < kSampleSpacingPixels) return;
  // Must run before the push, as it reads stroke_.back() and last_sample_ as the previous sample.
  // A locked stroke keeps to one plane and gets no edge points.
  if (!plane_lock_) PinEdgeCrossing(context, position);
  stroke_.push_back(pointer_.Position());
  last_sample_ = pointer_;
  last_sample_position_ = position;
}

ToolResult FreehandTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (auto updated = UpdatePointer(context, position); !updated) {
    Reset(context);
    return std::unexpected(updated.error());
  }
  if (drawing_) AddSample(context, position, false);
  return ConsumedWithReport();
}

ToolResult FreehandTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!KeepsContext(context) || !drawing_) return Unconsumed();
  if (auto updated = UpdatePointer(context, position); !updated) {
    Reset(context);
    return std::unexpected(updated.error());
  }
  AddSample(context, position, true);
  drawing_ = false;
  // A single point makes no segment, so a plain click leaves the model untouched.
  if (stroke_.size() <= 1) {
    Reset(context);
    return Consumed();
  }
  // Starts at full detail, with one segment between each pair of neighbouring points: 41 points
  // give 40 segments.
  segment_count_ = stroke_.size() - 1;
  return CommitCurve(context, false);
}

ToolResult FreehandTool::CommitCurve(ToolContext& context, bool amend) {
  auto operation = detail::ModelOf(context).BeginOperation("Draw freehand");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  if (amend) {
    // Takes back the previous curve inside the new operation, so an adjustment replaces it instead
    // of adding a second one.
    if (auto restored = operation->RestoreLastEdit(stamp_.Revision()); !restored) {
      return std::unexpected(ToolErrorFromModelError(restored.error()));
    }
  }
  // Always works from the full stroke, not from last_curve_, so detail lost by going coarser
  // returns when the count is raised again.
  std::vector<cgmath::Point3<double>> curve = SimplifyStroke(stroke_, pins_, segment_count_);
  if (auto added = detail::AddWorldCurve(*operation, detail::ActivePath(context), curve); !added) {
    return std::unexpected(ToolErrorFromModelError(added.error()));
  }
  if (!operation->HasChanges()) {
    operation->Abort();
    Reset(context);
    return Consumed();
  }
  auto committed = CommitToolOperation(*operation, amend, stamp_.Revision());
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  // Must follow the commit, which still needs the old revision. The next amendment then refers to
  // the curve just written.
  stamp_.Refresh(*context.document);
  last_curve_ = std::move(curve);
  last_curve_present_ = true;
  // A lock lasts for one stroke. The samples, pins and segment count stay, because AdjustLastCurve
  // needs them.
  plane_lock_.reset();
  context.view.ResetInferenceLock();
  context.view.SetTooltip({});
  return ToolEffect(true, std::move(*committed), detail::PointReport(pointer_));
}

// Called only with a finished curve, so there are at least two samples and samples - 1 can't wrap.
ToolResult FreehandTool::AdjustLastCurve(ToolContext& context, Key key) {
  const uint64_t samples = stroke_.size();
  const bool closed = samples > 0 && stroke_.front() == stroke_.back();
  // A closed curve needs three segments to enclose anything, and n pins split the stroke into n +
  // 1 pieces. An open stroke of 41 samples with 4 pins can't go below 5; the cap covers strokes
  // too short for that minimum.
  const uint64_t lower = std::min<uint64_t>(std::max<uint64_t>(closed ? 3 : 1, pins_.size() + 1), samples - 1);
  // A fifth of the current count, at least one, so the steps shrink with the curve: 40 goes to 32,
  // then 26, and one step up from 26 gives 31.
  const uint64_t step = std::max<uint64_t>(segment_count_ / 5, 1);
  uint64_t adjusted = segment_count_;
  if (key == Key::kPlus) {
    adjusted = std::min(segment_count_ + step, samples - 1);
  } else {
    // The counts are unsigned, so subtracting is allowed only when the step is smaller; a count of
    // 1 would otherwise reach zero.
    adjusted = step < segment_count_ ? std::max(segment_count_ - step, lower) : lower;
  }
  if (adjusted == segment_count_) return Consumed();
  const uint64_t previous = segment_count_;
  segment_count_ = adjusted;
  ToolResult result = CommitCurve(context, true);
  // CommitCurve reads the count from the member, so it's set beforehand and put back on failure to
  // match the curve still in the model.
  if (!result) segment_count_ = previous;
  return result;
}

ToolResult FreehandTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) {
  if (!KeepsContext(context)) return Unconsumed();
  // Tested ahead of the repeat check, so holding the key down keeps adjusting the curve.
  if (!drawing_ && last_curve_present_ && (key == Key::kPlus || key == Key::kMinus) &&
      (modifiers & (kCtrl | kSuper)) != 0) {
    return AdjustLastCurve(context, key);
  }
  if (drawing_ || repeat || !IsArrowKey(key)) return Unconsumed();
  // Down releases the lock, and so does pressing the arrow of the plane already locked.
  if (key == Key::kDown || plane_lock_ == key) {
    plane_lock_.reset();
  } else {
    plane_lock_ = key;
  }
  // Refreshes the pick and the tooltip for the new lock while the pointer stands still.
  if (auto updated = UpdatePointer(context, last_pointer_position_); !updated) return std::unexpected(updated.error());
  return ConsumedWithReport();
}

void FreehandTool::Draw(ToolContext& context) {
  if (!KeepsContext(context)) return;
  viewport::ToolView& view = context.view;
  if (drawing_ && !stroke_.empty()) {
    const cgmath::Affine3<double> frame = detail::ActivePath(context).GetTransformation();
    drawing::OverlayColor color = kOffAxisStrokeColor;
    const std::array<cgmath::Vector3<double>, 3> axes{frame.XAxis(), frame.YAxis(), frame.ZAxis()};
    for (int32_t kind = 1; kind <= 3; ++kind) {
      const cgmath::Vector3<double> axis = cgmath::Normalized(axes[static_cast<size_t>(kind - 1)]);
      // The stroke takes an axis colour when its plane is square to that axis within about 2.6
      // degrees. The absolute value is there because the normal may point either way.
      if (std::abs(cgmath::Dot(axis, plane_normal_)) > 0.999) {
        color = *detail::AxisLockColor(kind);
        break;
      }
    }
    view.SetOverlayColor(color);
    view.SetOverlayLineWidth(detail::kNeutralLineWidth);
    view.SetOverlayLineStyle(0);
    std::vector<cgmath::Point3<double>> line = stroke_;
    // Adds a trailing segment to the pointer, which may not have become a sample yet. It goes into
    // a copy so that stroke_ holds only real samples.
    if (pointer_.IsValid() && cgmath::Distance(pointer_.Position(), stroke_.back()) > kFreehandTolerance) {
      line.push_back(pointer_.Position());
    }
    view.DrawOverlayLineStrip(line);
    // Marks just the first sample, the spot to return to for closing the curve.
    view.DrawOverlayPoints(std::span(stroke_.data(), 1), 6);
  } else if (last_curve_present_) {
    view.SetOverlayColor(kCurvePointColor);
    view.DrawOverlayPoints(last_curve_, 3);
  }
  if (pointer_.IsInferred()) pointer_.Draw(view);
}

ToolStatus FreehandTool::Status() const {
  ToolStatus status;
  if (drawing_) {
    status.message = "Drag to draw; release to finish. Return to start to close.";
    status.key_hints = kFreehandDrawingHints;
  } else {
    status.message = "Click and drag to draw.";
    // The hint arrays differ in length and so in type; naming the span gives the conditional one
    // common type.
    status.key_hints = last_curve_present_ ? std::span<const KeyHint>(kFreehandAdjustHints) : kFreehandIdleHints;
  }
  return status;
}

std::string_view FreehandTool::Instruction() const {
  if (drawing_) return "Drag to draw; release to finish. Return to the start to close. Esc cancels.";
  return "Click and drag to draw. Arrows lock a plane (Right: red, Left: green, Up: blue). Ctrl/Cmd +/- adjusts the "
         "last curve.";
}

std::string_view FreehandTool::MeasurementLabel() const {
  return "Segments";
}

std::string FreehandTool::MeasurementValue() const {
  if (stroke_.empty()) return {};
  // Counts up live while drawing, then shows the count chosen for the simplified curve. An empty
  // stroke gives a blank value instead of wrapping below zero.
  return std::to_string(drawing_ ? stroke_.size() - 1 : segment_count_);
}

}  // namespace tools
