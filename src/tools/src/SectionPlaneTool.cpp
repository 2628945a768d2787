// The section plane tool: placing a numbered section plane on a face or an axis, activating it and naming it.
#include "tools/SectionPlaneTool.h"

#include <array>
#include <string_view>
#include <utility>

#include "detail/DrawingSupport.h"
#include "detail/TransformSupport.h"
#include "drawing/SectionPlaneShape.h"
#include "foundation/text/Utf8.h"
#include "model/ComponentDefinition.h"
#include "model/Face.h"
#include "model/Model.h"
#include "model/SectionPlane.h"
#include "tools/CopyArray.h"
#include "tools/ToolCommit.h"
#include "viewport/ShapeDrawing.h"

namespace tools {
namespace {

using Vector = cgmath::Vector3<double>;

// Places a section plane with one click, then rebuilds that plane as its name is typed. Pointer
// moves pick a candidate plane in world space; a completed click copies it, captures the
// document's state and commits a first version with an unused number as its symbol. After that,
// each accepted character or deletion takes back the last edit and adds the plane again under the
// new name. Enter or another click ends the naming.
constexpr drawing::OverlayColor kCandidateColor{0.85f, 0.45f, 0.05f, 1.0f};
constexpr std::array<std::string_view, 2> kSectionSteps{"Place", "Name"};
constexpr std::array<KeyHint, 2> kSectionPlacingHints{
    {{{"SHIFT"}, "Hold orientation"}, {{"ARROWS"}, "Lock to an axis"}}};
constexpr std::array<KeyHint, 2> kSectionNamingHints{{{{"ENTER"}, "Done"}, {{"BACKSPACE"}, "Delete a character"}}};

// Rejects control characters below 32 and 127, and also surrogates and values above 0x10FFFF,
// which have no valid UTF-8 form for AppendUtf8 to write.
bool IsNameCharacter(uint32_t c) {
  return c >= 32 && c != 127 && (c < 0xD800 || c > 0xDFFF) && c <= 0x10FFFF;
}

// The smallest whole number from 1 whose decimal text no plane uses as its symbol.
std::string FreeSymbol(const model::Model& model) {
  std::set<std::string> symbols;
  SectionPlaneTool::CollectSymbols(model.GetRootEntities(), symbols);
  for (const model::ComponentDefinition& definition : model.GetDefinitions()) {
    SectionPlaneTool::CollectSymbols(definition.GetEntities(), symbols);
  }
  // The set is finite, so the loop ends. With "1", "2" and "4" taken the result is "3"; the match
  // is on text, so "03" would not block it.
  for (uint64_t number = 1;; ++number) {
    if (!symbols.contains(std::to_string(number))) return std::to_string(number);
  }
}

}  // namespace

// Adds to the set without clearing it, so several collections can be merged. It sees only the
// planes directly in `entities`, which is why FreeSymbol also visits each definition.
void SectionPlaneTool::CollectSymbols(const model::Entities& entities, std::set<std::string>& symbols) {
  for (const model::SectionPlane& plane : entities.GetSectionPlanes()) symbols.insert(plane.GetSymbol());
}

// Drops the placing and naming state but leaves placed_, which is read only after a click has
// written it. Keeping the axis lock lets it carry over to the next plane.
void SectionPlaneTool::Reset(viewport::ToolView& view, bool keep_axis_lock) {
  naming_.reset();
  candidate_.reset();
  held_orientation_.reset();
  if (!keep_axis_lock) axis_lock_.reset();
  stamp_.Clear();
  input_.Clear();
  clicks_.Reset();
  view.ResetInferenceLock();
  view.SetTooltip({});
}

ToolResult SectionPlaneTool::ConsumedWithInference() const {
  return detail::ConsumedWith(detail::PointReport(input_));
}

// The order of the tests is the priority: axis lock, held orientation, face under the pointer,
// then straight up. A face whose normal can't be had in world space falls through to the upward
// default instead of failing.
Vector SectionPlaneTool::CurrentNormal() const {
  if (axis_lock_) return *axis_lock_;
  if (held_orientation_) return *held_orientation_;
  if (const std::optional<model::Face> face = input_.Face(); face && face->IsValid()) {
    if (const std::optional<Vector> normal = face->GetNormal()) {
      const cgmath::Affine3<double> placement = input_.FaceTransform().value_or(input_.ReferenceTransform());
      if (const auto world = detail::WorldNormal(placement, *normal)) return *world;
    }
  }
  return {0, 0, 1};
}

// The kept side of the plane is the far one.
void SectionPlaneTool::FaceAwayFromEye(const viewport::ToolView& view) {
  // Needs a candidate. With the eye at (0, 0, 10) and the point at the origin, a normal of (0, 0,
  // 1) gives -10 and is flipped to (0, 0, -1).
  if (cgmath::Dot(candidate_->point - view.GetCamera().Eye(), candidate_->normal) < 0) {
    candidate_->normal = -1.0 * candidate_->normal;
  }
}

ToolVoidResult SectionPlaneTool::PickCandidate(ToolContext& context, cgmath::Point2<float> position) {
  if (!KeepsContext(context)) return {};
  viewport::ToolView& view = context.view;
  if (auto picked = input_.Pick(view, detail::ActivePath(context), position); !picked) {
    view.SetTooltip({});
    return std::unexpected(ToolErrorFromViewportError(picked.error()));
  }
  view.SetTooltip(input_.IsValid() ? std::string(input_.Label()) : std::string());
  candidate_.reset();
  if (!input_.IsValid()) return {};
  candidate_ = cgmath::Plane3<double>{input_.Position(), CurrentNormal()};
  FaceAwayFromEye(view);
  return {};
}

ToolResult SectionPlaneTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (naming_) return ConsumedWithInference();
  if (auto picked = PickCandidate(context, position); !picked) return std::unexpected(picked.error());
  return ConsumedWithInference();
}

ToolResult SectionPlaneTool::OnLeftButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (auto picked = PickCandidate(context, position); !picked) return std::unexpected(picked.error());
  clicks_.Press(position, MonotonicNanoseconds());
  return ConsumedWithInference();
}

ToolResult SectionPlaneTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!clicks_.Release(position, MonotonicNanoseconds())) return Unconsumed();
  // A click during naming ends it and places the next plane. The reset must come before the pick,
  // because it clears the candidate and the input that the pick fills.
  if (naming_) Reset(context.view, true);
  if (auto picked = PickCandidate(context, position); !picked) return std::unexpected(picked.error());
  if (!context.document || !candidate_) return ConsumedWithInference();
  // PlacePlane reads the transformation and revision captured here, so the capture comes first.
  // The symbol is chosen once and kept in naming_, so typing a name doesn't change it.
  stamp_.Capture(*context.document);
  placed_ = *candidate_;
  naming_ = Naming{FreeSymbol(detail::ModelOf(context)), {}};
  return PlacePlane(context, false);
}

// Adds the plane described by placed_ and naming_; with `amend` it first takes back the previous
// version. Placing a plane and typing "AB" runs this three times, with the names "", "A" and "AB",
// and one plane remains.
ToolResult SectionPlaneTool::PlacePlane(ToolContext& context, bool amend) {
  // A failed amend keeps naming_ and the stamp, so the next key can try again.
  auto fail = [&](const model::ModelError& error) -> ToolResult {
    // Without an entry of its own from the first placement, naming must not amend someone else's.
    if (!amend) Reset(context.view, true);
    return std::unexpected(ToolErrorFromModelError(error));
  };
  const std::optional<cgmath::Plane3<double>> local =
      model::TransformPlane(placed_.point, placed_.normal, stamp_.Transformation().Inverse());
  if (!local) {
    Reset(context.view, true);
    return std::unexpected(ToolError{ToolError::kModel, "The section plane can't be placed in this context"});
  }
  auto operation = detail::ModelOf(context).BeginOperation("Section Plane");
  if (!operation) return fail(operation.error());
  if (amend) {
    if (auto restored = operation->RestoreLastEdit(stamp_.Revision()); !restored) return fail(restored.error());
  }
  auto added =
      detail::ActivePath(context).GetEntities().AddSectionPlane(*operation, *local, naming_->name, naming_->symbol);
  if (!added) return fail(added.error());
  if (auto activated = added->SetActive(*operation, true); !activated) return fail(activated.error());
  auto committed = CommitToolOperation(*operation, amend, stamp_.Revision());
  if (!committed) return fail(committed.error());
  // Must follow the commit: the next amend finds its edit by the stamp's revision, which the
  // commit has just outdated.
  stamp_.Refresh(*context.document);
  return ToolEffect(true, std::move(*committed));
}

ToolResult SectionPlaneTool::OnCharacter(ToolContext& context, uint32_t code_point) {
  if (!KeepsContext(context) || !naming_ || !IsNameCharacter(code_point)) return Unconsumed();
  AppendUtf8(naming_->name, code_point);
  return PlacePlane(context, true);
}

ToolResult SectionPlaneTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers) {
  if (!KeepsContext(context)) return Unconsumed();
  if (naming_) {
    if (key == Key::kBackspace) {
      if (naming_->name.empty()) return ConsumedWithInference();
      RemoveLastCodePoint(naming_->name);
      return PlacePlane(context, true);
    }
    if (key == Key::kEnter) {
      Reset(context.view, true);
      return ConsumedWithInference();
    }
    return Unconsumed();
  }
  if (key == Key::kShift) {
    // A repeat event doesn't capture again, so the hold keeps the orientation from the first
    // press. An axis lock outranks a hold, so none is taken while one is set.
    if (!repeat && candidate_ && !axis_lock_) held_orientation_ = candidate_->normal;
    return ConsumedWithInference();
  }
  std::optional<Vector> axis;
  if (key == Key::kLeft) axis = Vector{0, 1, 0};
  if (key == Key::kRight) axis = Vector{1, 0, 0};
  if (key == Key::kUp) axis = Vector{0, 0, 1};
  if (!axis) return Unconsumed();
  // The axes are perpendicular unit vectors, so the dot product is 1 for the same axis and 0 for
  // another. Pressing the locked axis again unlocks it.
  const bool same = axis_lock_ && cgmath::Dot(*axis_lock_, *axis) > 0.5;
  axis_lock_ = same ? std::nullopt : axis;
  held_orientation_.reset();
  // The new normal shows at once, without a pointer move. The lock keeps the plain axis; only the
  // candidate's copy is turned away from the eye.
  if (candidate_) {
    candidate_->normal = CurrentNormal();
    FaceAwayFromEye(context.view);
  }
  return ConsumedWithInference();
}

ToolResult SectionPlaneTool::OnKeyUp(ToolContext&, Key key, Modifiers) {
  // The candidate keeps the held normal until the next pick or arrow key.
  if (key == Key::kShift) held_orientation_.reset();
  return Unconsumed();
}

void SectionPlaneTool::Draw(ToolContext& context) {
  if (!KeepsContext(context) || naming_ || !candidate_) return;
  viewport::ToolView& view = context.view;
  view.SetOverlayLineWidth(1);
  view.SetOverlayLineStyle(0);
  // The bounds come from the root entities even while a nested context is edited, since the
  // candidate is in world space.
  const auto bounds = detail::ModelOf(context).GetRootEntities().GetBounds();
  viewport::DrawSectionPlaneShape(
      view, drawing::BuildSectionPlaneShape(candidate_->point, candidate_->normal, bounds, {}), kCandidateColor);
  if (input_.IsInferred()) input_.Draw(view);
}

ToolStatus SectionPlaneTool::Status() const {
  ToolStatus status;
  status.steps = kSectionSteps;
  if (naming_) {
    status.message = "Type to name the section plane, or click to place another.";
    status.current_step = 1;
    status.key_hints = kSectionNamingHints;
  } else {
    status.message = "Click to place a section plane. It lies on the face under the pointer.";
    status.key_hints = kSectionPlacingHints;
  }
  return status;
}

MeasurementBox SectionPlaneTool::MeasurementState() const {
  MeasurementBox box;
  box.label = MeasurementLabel();
  box.value = MeasurementValue();
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  if (naming_ && naming_->name.empty()) box.message = "Type the plane's name";
  return box;
}

}  // namespace tools
