// The change axes tool's three clicks for a component's new origin and axes, and moving the definition's axes.
#include "tools/ChangeAxesTool.h"

#include <array>
#include <cmath>
#include <string>

#include "model/Model.h"
#include "model/ModelOperation.h"
#include "tools/ElementHandles.h"
#include "tools/InferenceEffect.h"
#include "tools/Selection.h"
#include "viewport/View.h"

namespace tools {

namespace {

// Collects an origin, a red-axis direction and a green-axis direction by clicks on one selected
// component, then changes its definition's axes in a single operation and hands over to the select
// tool. Progress lies in origin_ and red_axis_set_, from which Step derives the messages. Picking
// and drawing go through Validate first, which starts over if the document, selection or placement
// no longer fits the earlier clicks. Clicked points are in world space, while the axes are
// computed in the definition's space through the transformation stored at the first click.
constexpr std::array<KeyHint, 1> kChangeAxesHints{{{{"ESC"}, "Cancel"}}};
// Squared lengths below these make a click coincide with the origin, or lie on the red axis.
constexpr double kCoincidentLengthSquared = 1e-16;
// This is compared with the squared cross product of two unit vectors, so it corresponds to an
// angle of about one millionth of a radian.
constexpr double kOnRedAxisLengthSquared = 1e-12;
constexpr drawing::OverlayColor kNewRedAxisColor{0.9f, 0.1f, 0.1f, 1.0f};
constexpr drawing::OverlayColor kNewGreenAxisColor{0.1f, 0.8f, 0.1f, 1.0f};
constexpr drawing::OverlayColor kNewBlueAxisColor{0.1f, 0.3f, 0.9f, 1.0f};

// The direction may have any length except zero, as it is normalized before being scaled to the
// wanted length.
void DrawAxisSegment(viewport::ToolView& view, const drawing::OverlayColor& color, const cgmath::Point3<double>& from,
                     const cgmath::Vector3<double>& direction, double length) {
  view.SetOverlayColor(color);
  const std::array<cgmath::Point3<double>, 2> segment{from, from + cgmath::Normalized(direction) * length};
  view.DrawOverlayLines(segment);
}

}  // namespace

// The result indexes the three-entry message tables below, so it must stay within 0 to 2.
uint64_t ChangeAxesTool::Step() const {
  if (!origin_) return 0;
  return red_axis_set_ ? 2 : 1;
}

void ChangeAxesTool::Reset(ToolContext& context) {
  origin_.reset();
  stamp_.Clear();
  input_.Clear();
  tracker_.Reset();
  instance_.reset();
  red_axis_set_ = false;
  context.view.ResetInferenceLock();
  context.view.SetTooltip({});
}

bool ChangeAxesTool::Validate(ToolContext& context) {
  if (!stamp_.Matches(context)) {
    Reset(context);
    return false;
  }
  // The stamp holds a path exactly while there is an origin.
  if (!origin_) return true;
  const ToolDocument& document = *context.document;
  const std::vector<model::DrawingElement>& selected = document.selection.GetElements();
  // The stored red axis and transformation are valid only for this instance where it stood at the
  // first click. Another selection or a moved instance therefore discards the clicks.
  if (instance_ && instance_->IsValid() && selected.size() == 1 && selected.front() == *instance_ &&
      document.path.GetTransformation().Compose(instance_->GetTransformation()) == instance_world_) {
    return true;
  }
  Reset(context);
  return false;
}

void ChangeAxesTool::Deactivate(ToolContext& context) {
  Reset(context);
}
// Only a press under way is dropped; points already placed stay, and Resume checks whether they
// still hold.
void ChangeAxesTool::Suspend(ToolContext&) {
  tracker_.Reset();
}
void ChangeAxesTool::Resume(ToolContext& context) {
  Validate(context);
}
void ChangeAxesTool::Cancel(ToolContext& context, CancelReason) {
  Reset(context);
}

ToolStatus ChangeAxesTool::Status() const {
  static constexpr std::array<std::string_view, 3> kMessages{
      "Select a component; click its new origin.", "Click red-axis direction.", "Click green-axis direction."};
  return {.message = kMessages[Step()], .key_hints = kChangeAxesHints};
}

std::string_view ChangeAxesTool::Instruction() const {
  static constexpr std::array<std::string_view, 3> kInstructions{
      "Select one component, then click its new origin. Esc cancels.", "Click the red-axis direction. Esc cancels.",
      "Click the green-axis direction. Esc cancels."};
  return kInstructions[Step()];
}

ToolVoidResult ChangeAxesTool::UpdateInputPoint(ToolContext& context, cgmath::Point2<float> position) {
  // Success is reported even though the tool was just reset, so a caller that goes on must check
  // input_ itself.
  if (!Validate(context)) return {};
  const model::InstancePath& path = context.document->path;
  // Once the origin is placed, it is handed to the pick as the point to start from.
  const auto picked =
      origin_ ? input_.PickFrom(context.view, path, position, *origin_) : input_.Pick(context.view, path, position);
  if (!picked) {
    context.view.SetTooltip({});
    return std::unexpected(ToolErrorFromViewportError(picked.error()));
  }
  context.view.SetTooltip(std::string(input_.Label()));
  return {};
}

// The press only starts the click; the point is placed on release.
ToolResult ChangeAxesTool::OnLeftButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (auto updated = UpdateInputPoint(context, position); !updated) return std::unexpected(updated.error());
  tracker_.Press(position, MonotonicNanoseconds());
  return ConsumedWithInference(input_);
}

ToolResult ChangeAxesTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (auto updated = UpdateInputPoint(context, position); !updated) return std::unexpected(updated.error());
  return ConsumedWithInference(input_);
}

ToolResult ChangeAxesTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  const std::optional<ClickRelease> release = tracker_.Release(position, MonotonicNanoseconds());
  if (!release) return Unconsumed();
  // A drag places nothing.
  if (release->moved_beyond_slop) return ConsumedWithInference(input_);
  // The point is picked again where the button came up, and the check below is needed because
  // validation may just have cleared it.
  if (auto updated = UpdateInputPoint(context, position); !updated) return std::unexpected(updated.error());
  if (!input_.IsValid() || !context.document) return ConsumedWithInference(input_);
  return Place(context);
}

ToolResult ChangeAxesTool::Place(ToolContext& context) {
  const ToolDocument& document = *context.document;
  if (!origin_) {
    const std::vector<model::DrawingElement>& selected = document.selection.GetElements();
    // Unless exactly one component instance is selected, the click is consumed without effect and
    // the tool keeps waiting for its origin.
    const std::optional<model::ComponentInstance> instance =
        selected.size() == 1 ? AsComponentInstance(selected.front()) : std::nullopt;
    if (instance) {
      instance_ = instance;
      origin_.emplace();
      // A copy is needed because input_ goes on following the pointer.
      origin_->CopyFrom(input_);
      stamp_.Capture(document);
      instance_world_ = document.path.GetTransformation().Compose(instance->GetTransformation());
    }
    return ConsumedWithInference(input_);
  }
  const cgmath::Affine3<double> to_definition = instance_world_.Inverse();
  const cgmath::Point3<double> new_origin = to_definition(origin_->Position());
  // Subtracting two converted points cancels the translation and leaves a pure direction in the
  // definition's space.
  const cgmath::Vector3<double> offset = to_definition(input_.Position()) - new_origin;
  // A click on the origin gives no direction and could not be normalized, so the same step waits
  // for another click.
  if (cgmath::LengthSquared(offset) < kCoincidentLengthSquared) return ConsumedWithInference(input_);
  const cgmath::Vector3<double> direction = cgmath::Normalized(offset);
  if (!red_axis_set_) {
    red_axis_ = direction;
    red_axis_set_ = true;
    return ConsumedWithInference(input_);
  }
  // The third click only fixes the plane and side of green; it need not be perpendicular to red.
  // With red (1,0,0) and a click towards (0.6,0.8,0), blue becomes (0,0,1) and green (0,1,0), a
  // right-handed set.
  const cgmath::Vector3<double> blue = cgmath::Cross(red_axis_, direction);
  if (cgmath::LengthSquared(blue) < kOnRedAxisLengthSquared) return ConsumedWithInference(input_);
  const cgmath::Vector3<double> unit_blue = cgmath::Normalized(blue);
  return Commit(context, {red_axis_, cgmath::Cross(unit_blue, red_axis_), unit_blue, cgmath::AsVector(new_origin)});
}

ToolResult ChangeAxesTool::Commit(ToolContext& context, const cgmath::Affine3<double>& axes) {
  auto operation = context.document->model.BeginOperation("Change component axes");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  if (auto changed = instance_->GetDefinition().ChangeAxes(*operation, axes); !changed) {
    return std::unexpected(ToolErrorFromModelError(changed.error()));
  }
  auto changes = operation->Commit();
  if (!changes) return std::unexpected(ToolErrorFromModelError(changes.error()));
  // The clicks are cleared only after success. The error returns above leave them in place.
  Reset(context);
  ToolEffect effect(true, std::move(*changes));
  effect.next_tool = ToolKind::kSelect;
  return effect;
}

void ChangeAxesTool::Draw(ToolContext& context) {
  if (!Validate(context)) return;
  viewport::ToolView& view = context.view;
  if (origin_ && input_.IsValid()) {
    view.SetOverlayLineWidth(1.5f);
    view.SetOverlayLineStyle(1);
    const cgmath::Point3<double>& origin = origin_->Position();
    const cgmath::Point3<double>& pointer = input_.Position();
    // The preview axes are as long as the pointer is far from the origin.
    const double length = cgmath::Distance(pointer, origin);
    if (red_axis_set_) {
      DrawAxisSegment(view, kNewRedAxisColor, origin, instance_world_.TransformVector(red_axis_), length);
      const cgmath::Affine3<double> to_definition = instance_world_.Inverse();
      // The same construction as in Place, without normalizing, since DrawAxisSegment does that.
      const cgmath::Vector3<double> blue = cgmath::Cross(red_axis_, to_definition(pointer) - to_definition(origin));
      // With the pointer on the red axis there is no plane yet, so only red is drawn.
      if (cgmath::LengthSquared(blue) > kCoincidentLengthSquared) {
        const cgmath::Vector3<double> green = cgmath::Cross(blue, red_axis_);
        DrawAxisSegment(view, kNewGreenAxisColor, origin, instance_world_.TransformVector(green), length);
        DrawAxisSegment(view, kNewBlueAxisColor, origin, instance_world_.TransformVector(blue), length);
      }
    } else {
      view.SetOverlayColor(kNewRedAxisColor);
      const std::array<cgmath::Point3<double>, 2> segment{origin, pointer};
      view.DrawOverlayLines(segment);
    }
    origin_->Draw(view);
  }
  // This is outside the origin check so that inference also shows before the first click.
  if (input_.IsInferred()) input_.Draw(view);
}

}  // namespace tools
