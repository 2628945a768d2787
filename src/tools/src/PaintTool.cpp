// Painting faces and containers with the session's paint, and picking the paint from the model.
#include "tools/PaintTool.h"

#include <array>
#include <memory>
#include <span>
#include <utility>

#include "detail/DrawingSupport.h"
#include "detail/ElementHandles.h"
#include "detail/FacePlane.h"
#include "model/Face.h"
#include "model/Model.h"
#include "model/TextureTransforms.h"
#include "tools/ToolCommit.h"
#include "viewport/PickHelper.h"

namespace tools {
namespace {

// Handles clicks that either put the session's paint on the model or pick a material from it. The
// press records whether picking was in force, and the release finds the element under the pointer
// and goes to Pick or Paint. Pick changes nothing in the model: it hands the material on as a
// request in its effect. Paint works inside one model operation that covers both the material and
// the texture's placement. The state of Alt is refreshed by mouse and key events alike, since it
// changes the message and the cursor between clicks.
constexpr std::array<KeyHint, 2> kKeyHints{{
    {{"ALT", "CLICK", ""}, "Pick material"},
    {{"ESC", "", ""}, "Cancel"},
}};

// Gives nothing for a path without a leaf, for a leaf that is no longer valid and for other kinds
// of element, so callers can treat all of these as "no face here".
std::optional<model::Face> FaceLeaf(const model::InstancePath& hit) {
  const std::optional<model::DrawingElement>& leaf = hit.GetLeaf();
  if (!leaf || !leaf->IsValid() || leaf->GetType() != model::EntityType::kFace) return std::nullopt;
  return detail::As<model::Face>(*leaf);
}

std::optional<model::Material> ContainerMaterial(const model::DrawingElement& step) {
  if (!step.IsValid()) return std::nullopt;
  if (step.GetType() == model::EntityType::kGroup) return detail::As<model::Group>(step).GetMaterial();
  if (step.GetType() == model::EntityType::kComponentInstance) {
    return detail::As<model::ComponentInstance>(step).GetMaterial();
  }
  return std::nullopt;
}

// The face's own material, else the innermost group's or component's that it inherits.
std::optional<model::Material> ShownMaterial(const model::Face& face, const model::InstancePath& hit) {
  if (std::optional<model::Material> own = face.GetMaterial()) return own;
  const std::span<const model::DrawingElement> steps = hit.GetSteps();
  // Walks from the last step outwards, so a chair's material is found before that of the room
  // group holding it.
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    if (std::optional<model::Material> inherited = ContainerMaterial(*step)) return inherited;
  }
  return std::nullopt;
}

}  // namespace

void PaintTool::Deactivate(ToolContext&) {
  Reset();
}

void PaintTool::Suspend(ToolContext&) {
  Reset();
}

// Drops only the state of the current click and Alt; the paint and the pick-only mode outlast it.
void PaintTool::Reset() {
  clicks_.Reset();
  alt_down_ = false;
  press_picks_ = false;
}

std::string_view PaintTool::Message() const {
  return Picks() ? "Click a surface to pick its material. Escape cancels."
                 : "Click a face or object to paint. Alt-click picks a material. Escape cancels.";
}

ToolStatus PaintTool::Status() const {
  return ToolStatus{.message = Message(), .key_hints = kKeyHints};
}

std::string_view PaintTool::Instruction() const {
  return Message();
}

CursorShape PaintTool::CursorVariant() const {
  return Picks() ? CursorShape::kCrosshair : CursorShape::kOwn;
}

std::optional<ToolKind> PaintTool::ToolAfterCancel(CancelReason reason) const {
  // Only Escape in the pick-only mode leads back to painting; other reasons for cancelling name no
  // next tool.
  if (pick_only_ && reason == CancelReason::kEscape) return ToolKind::kPaint;
  return std::nullopt;
}

void PaintTool::Cancel(ToolContext&, CancelReason) {
  Reset();
}

ToolResult PaintTool::OnLeftButtonDown(ToolContext&, Modifiers modifiers, cgmath::Point2<float> position) {
  clicks_.Press(position, MonotonicNanoseconds());
  alt_down_ = (modifiers & kAlt) != 0;
  // Remembered at the press, so that letting go of Alt before the button still picks. The Alt
  // state is set just before, as it can decide the answer.
  press_picks_ = Picks();
  return Consumed();
}

ToolResult PaintTool::OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  const std::optional<ClickRelease> release = clicks_.Release(position, MonotonicNanoseconds());
  alt_down_ = (modifiers & kAlt) != 0;
  // A release without its press, or after a drag beyond the slop, is consumed without touching the
  // model.
  if (!release || release->moved_beyond_slop || !context.document) return Consumed();
  const std::unique_ptr<viewport::PickHelper> picker = context.view.CreatePickHelper(detail::ActivePath(context));
  if (auto picked = picker->Pick(position, 0); !picked) {
    return std::unexpected(ToolErrorFromViewportError(picked.error()));
  }
  const std::optional<model::InstancePath> hit = picker->FirstResult();
  if (!hit) return Consumed();
  // Alt at either end of the click is enough: held at the press it is kept in press_picks_, and
  // pressed later it shows in alt_down_.
  return alt_down_ || press_picks_ ? Pick(*hit) : Paint(context, *hit);
}

ToolResult PaintTool::Pick(const model::InstancePath& hit) const {
  const std::optional<model::Face> face = FaceLeaf(hit);
  if (!face) return Consumed();
  // The material can be empty when neither the face nor a container has one; the request is still
  // sent and then carries no material.
  MaterialPick pick{.material = ShownMaterial(*face, hit)};
  // Only the face's own texture has a placement on it to carry.
  if (pick.material && pick.material == face->GetMaterial() && pick.material->HasTexture()) {
    if (const std::optional<detail::FacePlane> plane = detail::PlaneOf(*face)) {
      pick.sample =
          model::SampleTextureFrame(face->GetUvTransform(), plane->point, plane->normal, hit.GetTransformation());
    }
  }
  ToolEffect effect(true);
  effect.request = std::move(pick);
  if (pick_only_) effect.next_tool = ToolKind::kPaint;
  return effect;
}

ToolResult PaintTool::Paint(ToolContext& context, const model::InstancePath& hit) const {
  const model::InstancePath& active = detail::ActivePath(context);
  const std::span<const model::DrawingElement> steps = hit.GetSteps();
  // What lies inside a closed group or component paints that whole container.
  std::optional<model::DrawingElement> target;
  // The active path's depth is the index of the first step below it: with one active step and a
  // hit three steps deep, steps[1] is painted and the deeper ones are left alone.
  if (steps.size() > active.GetSteps().size()) {
    target = steps[active.GetSteps().size()];
  } else if (FaceLeaf(hit)) {
    target = hit.GetLeaf();
  }
  // Checked before the operation begins, so a click on a loose edge opens none.
  if (!target) return Consumed();

  auto operation = detail::ModelOf(context).BeginOperation("Paint");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  const std::optional<model::Material> material = paint_.GetMaterial();
  // Paint without a material is a plain colour, which goes through a different call.
  auto painted = material ? target->SetMaterial(*operation, material) : target->Paint(*operation, paint_.GetColor());
  if (!painted) return std::unexpected(ToolErrorFromModelError(painted.error()));

  const std::optional<model::TextureSample> sample = paint_.GetSampledPlacement();
  // A face gets here as a target only when it lies directly in the active context, which is why
  // the active path's transformation is the right one to place it with.
  if (material && sample && target->GetType() == model::EntityType::kFace) {
    const auto face = detail::As<model::Face>(*target);
    if (const std::optional<detail::FacePlane> plane = detail::PlaneOf(face)) {
      // A texture that cannot be carried leaves the face's placement as it was.
      const auto carried =
          model::CarryTextureOntoFace(*sample, plane->point, plane->normal, active.GetTransformation());
      if (carried) {
        // An identity placement is stored as no placement at all.
        const std::optional<model::UvTransform> placement =
            model::IsIdentityUvTransform(*carried) ? std::nullopt : std::optional(*carried);
        // A failure here returns before the commit below, so the material set above is not
        // committed on its own.
        if (auto stored = face.SetUvTransform(*operation, placement); !stored) {
          return std::unexpected(ToolErrorFromModelError(stored.error()));
        }
      }
    }
  }
  return CommitIfChanged(*operation);
}

ToolResult PaintTool::OnPointerMove(ToolContext&, Modifiers modifiers, cgmath::Point2<float>) {
  alt_down_ = (modifiers & kAlt) != 0;
  return Consumed();
}

ToolResult PaintTool::OnKeyDown(ToolContext&, Key key, bool, Modifiers modifiers) {
  // The Alt key's own press counts even if the modifiers do not include it yet.
  alt_down_ = key == Key::kAlt || (modifiers & kAlt) != 0;
  return key == Key::kAlt ? Consumed() : Unconsumed();
}

ToolResult PaintTool::OnKeyUp(ToolContext&, Key key, Modifiers modifiers) {
  // The mirror case: on Alt's own release the modifiers may still report it, so the key decides.
  alt_down_ = key != Key::kAlt && (modifiers & kAlt) != 0;
  return key == Key::kAlt ? Consumed() : Unconsumed();
}

}  // namespace tools
