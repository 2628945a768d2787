// Positioning a face's texture by dragging it and its pins, and flipping, turning or resetting it.
#include "tools/TexturePositionTool.h"

#include <array>
#include <memory>
#include <utility>

#include "detail/DrawingSupport.h"
#include "detail/FacePlane.h"
#include "model/Entities.h"
#include "model/InstancePath.h"
#include "model/Model.h"
#include "model/TextureTransforms.h"
#include "tools/ToolCommit.h"
#include "viewport/PickHelper.h"
#include "viewport/View.h"

namespace tools {
namespace {

// Runs the positioning of one face's texture, from Begin until a result or a cancel names the next
// tool. A press records the placement and pin points, moves past the drag threshold solve a new
// placement from that record, and CommitPlacement writes it to the model, folding later moves into
// the drag's first entry. A click on a pin lifts it instead, and the next click puts it down
// elsewhere on the texture. face_ and stamp_ tie the tool to a face and its path, so handlers ask
// IsFaceCurrent before using them.
constexpr std::array<KeyHint, 4> kKeyHints{{
    {{"DRAG", "", ""}, "Move pin"},
    {{"CLICK", "", ""}, "Pick up pin"},
    {{"ENTER", "", ""}, "Done"},
    {{"ESC", "", ""}, "Done"},
}};

// The identity up to scale is the face's default projection, stored as no placement.
std::optional<model::UvTransform> Stored(const model::UvTransform& placement) {
  if (model::IsIdentityUvTransform(placement)) return std::nullopt;
  return placement;
}

// The tool does not switch by itself; it names its successor in the effect it returns.
ToolResult NextTool(ToolKind kind) {
  ToolEffect effect(true);
  effect.next_tool = kind;
  return effect;
}

}  // namespace

// Old state goes first, so an early return leaves the tool without a face. The stamp must be
// captured before the pins are laid out, because its transformation brings world_point into face
// coordinates. Without a world_point, the tile under the plane's own point gets the pins.
void TexturePositionTool::Begin(ToolContext& context, const model::Face& face,
                                const std::optional<cgmath::Point3<double>>& world_point, ToolKind return_tool) {
  ResetGesture();
  DropFace();
  return_tool_ = return_tool;
  if (!context.document || !face.IsValid()) return;
  stamp_.Capture(*context.document);
  face_ = face;
  fixed_pins_ = true;
  // Kept for the reset command, which goes back to this placement however many edits came between.
  starting_placement_ = face.GetUvTransform();
  const std::optional<detail::FacePlane> plane = detail::PlaneOf(face);
  // LayOutPins uses the plane unchecked, so a face without one is dropped here.
  if (!plane) {
    DropFace();
    return;
  }
  LayOutPins(world_point ? stamp_.Transformation().Inverse()(*world_point) : plane->point);
}

// Ends the press but leaves the rest of press_, as well as placing_ and hover_, as they were.
// OnLeftButtonUp depends on this when it reads press_.pin after the reset.
void TexturePositionTool::ResetGesture() {
  clicks_.Reset();
  dragging_ = false;
  drag_committed_ = false;
  press_.mode = DragMode::kNone;
  input_.Clear();
}

void TexturePositionTool::DropFace() {
  face_.reset();
  stamp_.Clear();
  placing_.reset();
  hover_.reset();
  starting_placement_.reset();
}

ToolKind TexturePositionTool::ReturnTool() const {
  return return_tool_ == ToolKind::kNone ? ToolKind::kSelect : return_tool_;
}

// True while the face is valid, has a material, lies in the entities of the document's path, and
// that path is the one captured. The tests run in this order because the later ones use face_ and
// the document.
bool TexturePositionTool::IsFaceCurrent(const ToolContext& context) const {
  if (!face_ || !face_->IsValid() || !context.document || !stamp_.SamePath(*context.document)) return false;
  return face_->GetMaterial().has_value() && context.document->path.GetEntities().Contains(*face_);
}

// Takes a fresh stamp when the document may have changed behind the tool. The pins and the
// starting placement survive if the face does; otherwise everything tied to the face goes.
void TexturePositionTool::RecaptureOrDrop(const ToolContext& context) {
  if (!face_) return;
  if (face_->IsValid() && context.document && stamp_.SamePath(*context.document)) {
    stamp_.Capture(*context.document);
  } else {
    DropFace();
  }
}

void TexturePositionTool::Deactivate(ToolContext& context) {
  context.view.ResetInferenceLock();
  ResetGesture();
  DropFace();
}

// Keeps the face and a lifted pin, so that Resume can carry on with them if the face is still
// valid.
void TexturePositionTool::Suspend(ToolContext&) {
  ResetGesture();
}

void TexturePositionTool::Resume(ToolContext& context) {
  RecaptureOrDrop(context);
}

std::string_view TexturePositionTool::Message() const {
  if (placing_) return "Click to place the pin on the texture. Escape finishes.";
  if (fixed_pins_) {
    return "Drag the texture to move it: red pin moves, green scales and rotates, blue scales and shears, yellow "
           "distorts. Click a pin to move it. Enter or a click outside finishes.";
  }
  return "Drag a pin to stretch the texture, or click a pin to move it. Enter or a click outside finishes.";
}

ToolStatus TexturePositionTool::Status() const {
  ToolStatus status{.message = Message(), .key_hints = kKeyHints};
  status.toggles[0] = {"Fixed pins", fixed_pins_};
  return status;
}

std::string_view TexturePositionTool::Instruction() const {
  return Message();
}

// Other reasons keep the tool running as long as it has a face. Cancel may drop the face on
// kHistory.
std::optional<ToolKind> TexturePositionTool::ToolAfterCancel(CancelReason reason) const {
  if (reason == CancelReason::kEscape || !face_) return ReturnTool();
  return std::nullopt;
}

// The restoring commit has to come before ResetGesture, which clears the flags that tell whether
// this drag has committed anything. After a history step the stamp is out of date, so it is
// captured again or the face is dropped.
void TexturePositionTool::Cancel(ToolContext& context, CancelReason reason) {
  // Escape puts the face back where the drag found it, folded into the drag's own entry.
  if (reason == CancelReason::kEscape && dragging_ && drag_committed_ && IsFaceCurrent(context)) {
    (void)CommitPlacement(context, press_.placement, true);
  }
  ResetGesture();
  placing_.reset();
  context.view.ResetInferenceLock();
  if (reason == CancelReason::kHistory) RecaptureOrDrop(context);
}

ToolResult TexturePositionTool::OnLeftButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!IsFaceCurrent(context)) return Consumed();
  clicks_.Press(position, MonotonicNanoseconds());
  dragging_ = false;
  drag_committed_ = false;
  // StartPress has several early returns; with the mode cleared first, they leave a press that
  // drags nothing.
  press_.mode = DragMode::kNone;
  return StartPress(context, position);
}

// Records what the whole gesture is solved from, then decides what was grabbed. Pins are tested
// before the face, so a pin lying over the texture wins.
ToolResult TexturePositionTool::StartPress(ToolContext& context, cgmath::Point2<float> position) {
  press_.placement = face_->GetUvTransform();
  const std::optional<PinPointList> points = PinPoints(press_.placement);
  if (!points) return Consumed();
  press_.pin_points = *points;
  // With a pin lifted, this press starts no drag; its release puts the pin down.
  if (placing_) return Consumed();
  if (const std::optional<size_t> pin = HitPin(context, position)) {
    press_.mode = DragMode::kPin;
    press_.pin = *pin;
    press_.grab = (*points)[*pin];
    return Consumed();
  }
  const model::InstancePath& active = detail::ActivePath(context);
  const std::unique_ptr<viewport::PickHelper> picker = context.view.CreatePickHelper(active);
  if (auto picked = picker->Pick(position, 0); !picked) {
    return std::unexpected(ToolErrorFromViewportError(picked.error()));
  }
  const std::optional<model::InstancePath> hit = picker->FirstResult();
  // The hit must be this very face, reached through as many steps as the active path has. The same
  // face id found at another depth does not count.
  const bool on_face = hit && hit->GetLeaf() && hit->GetLeaf()->GetId() == face_->GetId() &&
                       hit->GetSteps().size() == active.GetSteps().size();
  if (on_face) {
    if (const std::optional<cgmath::Point3<double>> grab = PointOnFacePlane(context, position)) {
      press_.mode = DragMode::kTexture;
      press_.grab = *grab;
    }
  }
  return Consumed();
}

// Serves three states in turn: a lifted pin follows the pointer, a pointer with no button pressed
// updates the hover, and a press past the threshold drags.
ToolResult TexturePositionTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!IsFaceCurrent(context)) return Unconsumed();
  if (placing_) {
    // Where the pointer misses the plane, the preview stays at its last point.
    if (const std::optional<cgmath::Point3<double>> point = PointOnFacePlane(context, position)) {
      placing_->preview = point;
    }
    return Consumed();
  }
  if (!clicks_.IsPressed()) {
    hover_ = HitPin(context, position);
    return Unconsumed();
  }
  if (!clicks_.IsDrag(position)) return Consumed();
  // A press that grabbed neither pin nor texture moves nothing, and dragging_ stays false.
  if (press_.mode == DragMode::kNone) return Consumed();
  dragging_ = true;
  const std::optional<cgmath::Point3<double>> point = PointOnFacePlane(context, position);
  const std::optional<model::UvTransform> placement = point ? SolveDrag(*point) : std::nullopt;
  if (!placement) return Consumed();
  ToolResult committed = CommitPlacement(context, Stored(*placement), drag_committed_);
  // Set once a commit really carried changes. If a move without effect set it, the next move would
  // amend an entry this drag did not make.
  if (committed && committed->changes) drag_committed_ = true;
  return committed;
}

// The moves have already committed a drag, so its release just clears the gesture. Otherwise the
// click puts down a lifted pin, lifts the pin it hit, leaves the texture alone, or ends
// positioning.
ToolResult TexturePositionTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!clicks_.Release(position, MonotonicNanoseconds())) return Consumed();
  if (!IsFaceCurrent(context) || dragging_) {
    ResetGesture();
    return Consumed();
  }
  // Copied because ResetGesture sets it back to kNone.
  const DragMode mode = press_.mode;
  ResetGesture();
  if (placing_) {
    const std::optional<detail::FacePlane> plane = detail::PlaneOf(*face_);
    if (const std::optional<cgmath::Point3<double>> point = PointOnFacePlane(context, position); point && plane) {
      // Putting a pin down gives it the texture coordinates under the pointer and leaves the
      // face's placement as it is. If no point was found, the pin keeps its old coordinates, but
      // the placing still ends.
      pins_[placing_->pin] = model::ComputeTextureCoordinates(*point, plane->normal, face_->GetUvTransform());
    }
    placing_.reset();
    context.view.ResetInferenceLock();
    return Consumed();
  }
  switch (mode) {
    case DragMode::kTexture:
      return Consumed();
    case DragMode::kPin:
      // The preview starts at the pin's own point, so the pin does not jump before the pointer
      // moves.
      placing_ = Placing{press_.pin, press_.pin_points[press_.pin]};
      return Consumed();
    case DragMode::kNone:
      break;
  }
  // A click away from the face and its pins ends positioning.
  return NextTool(ReturnTool());
}

ToolResult TexturePositionTool::OnKeyDown(ToolContext&, Key key, bool, Modifiers) {
  if (key == Key::kEnter) return NextTool(ReturnTool());
  return Unconsumed();
}

// Done and the pin toggle work without a current face. The others drop any gesture and lifted pin,
// then commit an entry of their own.
ToolResult TexturePositionTool::RunCommand(ToolContext& context, uint32_t command) {
  const auto kind = static_cast<TextureCommand>(command);
  if (kind == TextureCommand::kDone) return NextTool(ReturnTool());
  if (kind == TextureCommand::kToggleFixedPins) {
    fixed_pins_ = !fixed_pins_;
    return Consumed();
  }
  // Relies on kToggleFixedPins having the highest value of the commands handled here; the table
  // lookup below has no check of its own.
  if (command > static_cast<uint32_t>(TextureCommand::kToggleFixedPins)) return Unconsumed();
  if (!IsFaceCurrent(context)) return Consumed();
  ResetGesture();
  placing_.reset();
  // This is already the answer for kReset; an empty value means the default projection.
  std::optional<model::UvTransform> placement = starting_placement_;
  if (kind != TextureCommand::kReset) {
    struct Turn {
      int quarters;
      bool mirror_u;
      bool mirror_v;
    };
    constexpr std::array<Turn, 5> kTurns{
        {{0, true, false}, {0, false, true}, {1, false, false}, {2, false, false}, {3, false, false}}};
    // The rows follow the command values from kFlipLeftRight on. A command three above it picks
    // row 3, two quarter turns without mirroring.
    const Turn& turn = kTurns[command - static_cast<uint32_t>(TextureCommand::kFlipLeftRight)];
    // About the middle of the pins' quadrilateral in texture space.
    const cgmath::Point2<double> centre{(pins_[0].x + pins_[3].x) / 2, (pins_[0].y + pins_[3].y) / 2};
    placement =
        model::RotateOrFlipTexture(face_->GetUvTransform(), centre, turn.quarters, turn.mirror_u, turn.mirror_v);
  }
  return CommitPlacement(context, placement ? Stored(*placement) : std::nullopt, false);
}

// Both drags and commands write to the model through here. With amend, the last edit is taken back
// before the new placement is set, so a drag of many moves ends up as one entry.
ToolResult TexturePositionTool::CommitPlacement(ToolContext& context, std::optional<model::UvTransform> placement,
                                                bool amend) {
  auto operation = detail::ModelOf(context).BeginOperation("Position Texture");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  if (amend) {
    if (auto restored = operation->RestoreLastEdit(stamp_.Revision()); !restored) {
      return std::unexpected(ToolErrorFromModelError(restored.error()));
    }
  }
  if (auto stored = face_->SetUvTransform(*operation, placement); !stored) {
    return std::unexpected(ToolErrorFromModelError(stored.error()));
  }
  // Setting the placement the face already has must not leave an empty entry.
  if (!operation->HasChanges()) {
    operation->Abort();
    return Consumed();
  }
  auto committed = CommitToolOperation(*operation, amend, stamp_.Revision());
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  // The next amend passes the stamp's revision, so the stamp has to follow each commit.
  stamp_.Refresh(*context.document);
  return ToolEffect(true, std::move(*committed));
}

}  // namespace tools
