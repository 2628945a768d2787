// The interactive solid tools: clicking two solids, checking them, and combining them in one undo step.
#include "tools/SolidTool.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "detail/CommittedSelection.h"
#include "detail/DrawingSupport.h"
#include "detail/ElementHandles.h"
#include "model/Model.h"
#include "model/Solids.h"
#include "tools/ElementOutline.h"
#include "tools/Selection.h"
#include "tools/ToolCommit.h"
#include "viewport/PickHelper.h"

namespace tools {
namespace {

constexpr float kPickAperture = 6;
constexpr std::string_view kNotASolid = "Not a solid";
constexpr std::array<KeyHint, 1> kSolidKeyHints = {KeyHint{{"ESC"}, "Start over"}};

// The prompt pair of one operation: first is shown while no solid is picked, second once
// first_pick_ is set.
struct Prompts {
  std::string_view first;
  std::string_view second;
};

constexpr std::string_view kFirstSolid = "Click the first solid group or component.";
constexpr std::string_view kAnotherSolid = "Click another solid group or component to add.";
constexpr std::string_view kCutter = "Click the solid group or component to cut with.";
constexpr std::string_view kCutTarget = "Click the solid group or component to cut.";

// By operation value.
constexpr std::array<Prompts, 6> kPrompts = {{
    {kFirstSolid, kAnotherSolid},
    {kCutter, kCutTarget},
    {kFirstSolid, kAnotherSolid},
    {kCutter, kCutTarget},
    {kFirstSolid, "Click the second solid group or component."},
    {kFirstSolid, kAnotherSolid},
}};

// The operations whose one result can take in the next solid.
bool KeepsAdding(SolidOperation operation) {
  // Commit uses this to decide whether the result becomes the first pick for the next click.
  return operation == SolidOperation::kUnion || operation == SolidOperation::kIntersect ||
         operation == SolidOperation::kOuterShell;
}

}  // namespace

// The tooltip is cleared only when the hovered element had a reason, since that is when
// UpdateHover sets one; the test must come before hover_ is reset. The document's selection is
// left alone, so callers deal with it themselves.
void SolidTool::Reset(ToolContext& context) {
  if (hover_ && hover_->reason) context.view.SetTooltip({});
  first_pick_.reset();
  hover_.reset();
  click_tracker_.Reset();
  status_override_.clear();
}

// Accepts a selection of exactly one container that passes the solid check. On false first_pick_
// is unchanged, so callers reset it beforehand.
bool SolidTool::TakePreselection(ToolContext& context) {
  if (!context.document) return false;
  const std::vector<model::DrawingElement>& selected = context.document->selection.GetElements();
  if (selected.size() != 1 || !detail::IsContainer(selected.front())) return false;
  // CheckSolidOperand returns the reason for a refusal, so a value here means the element cannot
  // be used.
  if (model::CheckSolidOperand(selected.front())) return false;
  first_pick_ = selected.front();
  return true;
}

// The first pick lasts only while it is valid and still in the document's selection, so
// deselecting it by other means restarts the tool. The hover needs validity alone.
void SolidTool::DropStale(ToolContext& context) {
  if (first_pick_ &&
      (!first_pick_->IsValid() || !context.document || !context.document->selection.Contains(*first_pick_))) {
    first_pick_.reset();
  }
  if (hover_ && !hover_->element.IsValid()) hover_.reset();
}

// Remembers the verdict for one element at one model revision, so moving the pointer across the
// same solid does not repeat the check, while a changed revision does. The returned reference
// points into check_cache_ and shows the new verdict after the next check.
const std::optional<std::string>& SolidTool::CheckCandidate(const model::Model& model,
                                                            const model::DrawingElement& element) {
  const uint64_t revision = model.GetRevision();
  if (check_cache_.element != element || check_cache_.revision != revision) {
    ++check_count_;
    check_cache_ = {revision, element, model::CheckSolidOperand(element)};
  }
  return check_cache_.reason;
}

// Hover, message and tooltip are cleared up front, so each early return leaves no trace of the
// previous position. A pick that hits nothing is a success without a hover; only a failed pick is
// an error.
ToolVoidResult SolidTool::UpdateHover(ToolContext& context, cgmath::Point2<float> position) {
  hover_.reset();
  status_override_.clear();
  context.view.SetTooltip({});
  if (!context.document) return {};
  const model::InstancePath& path = detail::ActivePath(context);
  const std::unique_ptr<viewport::PickHelper> picker = context.view.CreatePickHelper(path);
  const auto picked = picker->Pick(position, kPickAperture);
  if (!picked) return std::unexpected(ToolErrorFromViewportError(picked.error()));
  const std::optional<model::InstancePath> hit = picker->FirstResult();
  if (!hit) return {};
  // Loose geometry of the active context is never an operand; anything deeper belongs to one of its containers.
  const size_t depth = path.GetSteps().size();
  if (hit->GetSteps().size() <= depth) return {};
  // The step just below the active path is the container that lies directly in the active context.
  // With an active path of two steps and a hit of four, index 2 is taken however deep the hit
  // went.
  const model::DrawingElement candidate = hit->GetSteps()[depth];
  const std::optional<std::string>& reason = CheckCandidate(context.document->model, candidate);
  // A refused element is recorded too: its reason switches the cursor to kNotAllowed and makes a
  // click on it do nothing.
  hover_ = Hover{candidate, reason};
  if (reason) {
    status_override_ = SolidProblemSentence(*reason);
    context.view.SetTooltip(std::string(kNotASolid));
  }
  return {};
}

// If the selection is not one usable solid it is cleared, so the tool starts with first_pick_ and
// the selection in agreement.
void SolidTool::Activate(ToolContext& context) {
  Reset(context);
  if (!TakePreselection(context) && context.document) context.document->selection.Clear();
}

void SolidTool::Deactivate(ToolContext& context) {
  Reset(context);
}

// Only the unfinished click is dropped. The first pick and hover survive, and Resume checks them
// again because the model or selection may have changed meanwhile.
void SolidTool::Suspend(ToolContext&) {
  click_tracker_.Reset();
}

void SolidTool::Resume(ToolContext& context) {
  DropStale(context);
}

void SolidTool::Draw(ToolContext& context) {
  // The outline marks a solid that a click would take, so refused elements and the first pick
  // itself are skipped. With no first pick the last comparison is false.
  if (!context.document || !hover_ || hover_->reason || !hover_->element.IsValid() || hover_->element == first_pick_) {
    return;
  }
  const model::DrawingElement elements[] = {hover_->element};
  const ElementOutline outline =
      CollectElementOutline(elements, detail::ActivePath(context), context.view, std::nullopt);
  const std::vector<cgmath::Point3<double>> points = TransformPreviewPoints(
      outline.content_segments, outline.facing_runs, cgmath::Affine3<double>(), context.view, context.view.GetCamera());
  context.view.SetOverlayColor(detail::kNextTargetColor);
  context.view.SetOverlayLineWidth(detail::kNextTargetLineWidth);
  context.view.SetOverlayLineStyle(detail::kSolidLineStyle);
  context.view.DrawOverlayLines(points);
}

ToolStatus SolidTool::Status() const {
  return ToolStatus{.message = Instruction(), .key_hints = kSolidKeyHints};
}

// A refusal message wins over the prompt. The view may point into status_override_, so it must not
// be kept past the next hover update or reset. The operation's value indexes kPrompts and must lie
// in 0 to 5.
std::string_view SolidTool::Instruction() const {
  if (!status_override_.empty()) return status_override_;
  const Prompts& prompts = kPrompts[static_cast<size_t>(operation_)];
  return first_pick_ ? prompts.second : prompts.first;
}

CursorShape SolidTool::CursorVariant() const {
  return hover_ && hover_->reason ? CursorShape::kNotAllowed : CursorShape::kOwn;
}

void SolidTool::Cancel(ToolContext& context, CancelReason reason) {
  switch (reason) {
    case CancelReason::kEscape:
      // The pick leaves the selection before Reset, which would forget which element it was.
      if (first_pick_ && context.document) context.document->selection.Remove(*first_pick_);
      Reset(context);
      return;
    case CancelReason::kReselected:
      // The new selection is read as a possible first pick. Unlike in Activate, one that does not
      // fit is left as it is.
      Reset(context);
      TakePreselection(context);
      return;
    default:
      Reset(context);
      return;
  }
}

// A press is only recorded. Picking waits for the release, so that a drag does not pick a solid.
ToolResult SolidTool::OnLeftButtonDown(ToolContext&, Modifiers, cgmath::Point2<float> position) {
  click_tracker_.Press(position, MonotonicNanoseconds());
  return Consumed();
}

ToolResult SolidTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  DropStale(context);
  if (auto hovered = UpdateHover(context, position); !hovered) return std::unexpected(hovered.error());
  return Consumed();
}

ToolResult SolidTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  const std::optional<ClickRelease> release = click_tracker_.Release(position, MonotonicNanoseconds());
  if (!release || release->moved_beyond_slop || !context.document) return Consumed();
  DropStale(context);
  // The hover is worked out again at the release position, so the click does not depend on an
  // earlier pointer move or an older model state.
  if (auto hovered = UpdateHover(context, position); !hovered) return std::unexpected(hovered.error());
  if (!hover_ || hover_->reason) return Consumed();
  // Held in a local because Commit resets hover_ while still being given this element.
  const model::DrawingElement candidate = hover_->element;
  if (!first_pick_) {
    first_pick_ = candidate;
    // The selection must hold the first pick, or DropStale would discard it at the next event.
    if (auto selected = context.document->selection.SelectOnly(candidate); !selected) {
      return std::unexpected(ToolErrorFromModelError(selected.error()));
    }
    return Consumed();
  }
  // Clicking the first pick again changes nothing, as a solid is not combined with itself.
  if (*first_pick_ == candidate) return Consumed();
  return Commit(context, candidate);
}

// Needs first_pick_ and a document, both checked by OnLeftButtonUp. Each call is one model
// operation, so adding C to the union of A and B is a second undo step.
ToolResult SolidTool::Commit(ToolContext& context, const model::DrawingElement& second) {
  const std::string name(SolidOperationName(operation_));
  auto operation = detail::ModelOf(context).BeginOperation(name);
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  const model::DrawingElement operands[] = {*first_pick_, second};
  auto made = RunSolidOperation(detail::ActivePath(context).GetEntities(), *operation, operation_, operands);
  if (!made) {
    // A failed run is aborted, not committed. The first pick stays, so another second solid can be
    // clicked straight away.
    operation->Abort();
    return std::unexpected(ToolError{ToolError::kModel, "Could not " + name + ": " + made.error().message});
  }
  auto committed = operation->Commit();
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  // The edit is in the model now: a selection that refuses the result costs only the selection.
  detail::SelectCommitted(context.document->selection, *made, name);
  first_pick_.reset();
  // The size test guards front() and keeps the chain to a single result: after uniting A and B,
  // the next click adds to their union.
  if (KeepsAdding(operation_) && made->size() == 1) first_pick_ = made->front();
  hover_.reset();
  return ToolEffect(true, std::move(*committed));
}

}  // namespace tools
