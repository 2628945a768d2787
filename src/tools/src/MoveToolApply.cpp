// The commits of the move tool: a move, a copy, and the array that replaces a copy within its history entry.
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "detail/CommittedSelection.h"
#include "detail/DrawingSupport.h"
#include "detail/RangeRefusal.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "tools/MoveTool.h"
#include "tools/Selection.h"
#include "tools/ToolCommit.h"

namespace tools {

// Turns the pending gesture into a model operation. Apply settles the displacement from typed text
// or the pointer and passes it to ApplyMove or ApplyCopy, while screen texts branch off earlier
// with a pixel offset. A move ends in Reset; a copy ends in kCopies, where further typed input
// comes back through Apply and replaces the copies just made. Refusals by the geometry calls
// return before Commit and keep the gesture, with the reason in message_, so the user can correct
// it.
ToolResult MoveTool::Apply(ToolContext& context) {
  if (!preview_.IsCurrent(context)) {
    Reset(context.view);
    return Unconsumed();
  }
  if (state_ == State::kReferencePoint) return Unconsumed();
  if (state_ == State::kCopies && typed_.IsEmpty()) return Consumed();
  if (screen_text_mode_) return ApplyScreenTexts(context);
  cgmath::Point3<double> destination;
  if (!typed_.IsEmpty()) {
    ParseTypedValue(context);
    if (!typed_destination_) {
      if (detail::IsRangeRefusal(message_)) detail::LogRefusal("Move", message_);
      return ConsumedWithReport();
    }
    destination = *typed_destination_;
  } else {
    if (!current_.IsValid()) return ConsumedWithReport();
    destination = current_.Position();
  }
  if (cgmath::Distance(destination, reference_->Position()) <= kSamePoint || !context.document) {
    return ConsumedWithReport();
  }
  // Array input keeps the last gesture exactly, so an unchanged array is recognised as such.
  const bool array_input = state_ == State::kCopies && IsArrayInput(typed_.Text());
  const cgmath::Vector3<double> displacement = array_input ? last_displacement_ : destination - reference_->Position();
  return copy_mode_ ? ApplyCopy(context, displacement) : ApplyMove(context, displacement);
}

ToolResult MoveTool::ApplyMove(ToolContext& context, const cgmath::Vector3<double>& displacement) {
  auto operation = detail::ModelOf(context).BeginOperation("Move");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  // The displacement is measured between picked points, while the transform is applied to the
  // entities of the active path, so ToContext has to convert it first.
  const cgmath::Affine3<double> local = preview_.ToContext(cgmath::Affine3<double>::Translation(displacement));
  std::span<const model::DrawingElement> moved = preview_.Targets();
  // Declared outside the branch because the span below points into it and is used after the branch
  // ends.
  std::optional<model::DrawingElement> vertex_alone;
  if (single_vertex_) {
    vertex_alone.emplace(single_vertex_->GetState(), single_vertex_->GetId(), single_vertex_->GetType());
    moved = std::span(&*vertex_alone, 1);
  }
  if (auto transformed = detail::ActivePath(context).GetEntities().TransformEntities(*operation, moved, local);
      !transformed) {
    // The kind of error is read before its message is moved out on the next line.
    const bool beyond_range = detail::IsRangeError(transformed.error());
    message_ = std::move(transformed.error().message);
    if (beyond_range) {
      message_ = detail::RangeRefusal(message_, "the moved selection");
      detail::LogRefusal("Move", message_);
    }
    return ConsumedWithReport();
  }
  // Screen texts among the targets follow by the matching pixel offset. They are moved in the same
  // operation, so geometry and texts are committed together.
  if (const auto delta = ScreenTextDelta(context.view, reference_->Position() + displacement)) {
    if (auto followed = MoveScreenTexts(*operation, context.view, *delta); !followed) {
      message_ = std::move(followed.error().message);
      return ConsumedWithReport();
    }
  }
  auto committed = operation->Commit();
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  // Taken before Reset, which clears the destination that the report is built from.
  std::optional<InferenceReport> report = Report();
  if (clear_selection_after_) context.document->selection.Clear();
  Reset(context.view);
  return ToolEffect(true, std::move(*committed), std::move(report));
}

ToolResult MoveTool::ApplyScreenTexts(ToolContext& context) {
  const cgmath::Point2<float> delta{last_pointer_.x - press_position_.x, last_pointer_.y - press_position_.y};
  // Half a pixel or less counts as no move: an offset of (0.3, 0.3) is about 0.42 long and commits
  // nothing, while (1, 0) goes ahead.
  if (std::hypot(delta.x, delta.y) <= 0.5f || !context.document) return Consumed();
  auto operation = detail::ModelOf(context).BeginOperation("Move");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  if (auto moved = MoveScreenTexts(*operation, context.view, delta); !moved) {
    message_ = std::move(moved.error().message);
    return Consumed();
  }
  auto committed = operation->Commit();
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  if (clear_selection_after_) context.document->selection.Clear();
  Reset(context.view);
  return ToolEffect(true, std::move(*committed));
}

// Gives the placement of the copy numbered k, counted from 1. The array supplies both its multiple
// of the displacement and its scale about the reference point. DrawArrayPreview uses the same
// function, so preview and commit agree.
cgmath::Affine3<double> MoveTool::CopyTransform(const CopyArray& array, uint64_t k,
                                                const cgmath::Vector3<double>& displacement) const {
  const cgmath::Affine3<double> scale = ScaleAboutPoint(reference_->Position(), array.ScaleAt(k));
  return cgmath::Affine3<double>::Translation(array.OffsetAt(k) * displacement).Compose(scale);
}

ToolResult MoveTool::ApplyCopy(ToolContext& context, const cgmath::Vector3<double>& displacement) {
  const bool amending = state_ == State::kCopies;
  CopyArray array = copy_array_;
  if (amending && IsArrayInput(typed_.Text())) {
    // Parsed against the array already committed, not a fresh one, so the typed text can build on
    // it.
    if (auto parsed = ParseArrayInput(copy_array_, typed_.Text())) array = *parsed;
  }
  // Applying the same array again would only replace the copies with equal ones, so the text is
  // dropped and no operation begins. The exact comparison works because Apply passes
  // last_displacement_ itself for array input.
  if (amending && displacement == last_displacement_ && array == copy_array_) {
    typed_.Clear();
    return Consumed();
  }
  auto operation = detail::ModelOf(context).BeginOperation("Move Copy");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  // Amending first takes back the previous copy inside this operation; without that the new copies
  // would be added to the old ones.
  if (amending) {
    if (auto restored = operation->RestoreLastEdit(preview_.Stamp().Revision()); !restored) {
      return std::unexpected(ToolErrorFromModelError(restored.error()));
    }
  }
  std::vector<cgmath::Affine3<double>> transforms;
  transforms.reserve(array.count);
  for (uint64_t k = 1; k <= array.count; ++k) {
    transforms.push_back(preview_.ToContext(CopyTransform(array, k, displacement)));
  }
  auto copies = detail::ActivePath(context).GetEntities().CopyEntities(*operation, preview_.Targets(), transforms);
  if (!copies) {
    const bool beyond_range = detail::IsRangeError(copies.error());
    message_ = std::move(copies.error().message);
    if (beyond_range) {
      message_ = detail::RangeRefusal(message_, "the copies");
      detail::LogRefusal("Move", message_);
    }
    return ConsumedWithReport();
  }
  auto committed = CommitToolOperation(*operation, amending, preview_.Stamp().Revision());
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  detail::SelectCommitted(context.document->selection, *copies, "Move Copy");
  // The commit changed the model, so the capture is renewed here. The next event checks it with
  // IsCurrent, and the next amendment uses its revision.
  preview_.Refresh(context);
  last_displacement_ = displacement;
  // A length typed next changes the spacing along this same line.
  typing_direction_ = cgmath::Normalized(displacement);
  copy_array_ = array;
  // Report() below depends on this state and on last_displacement_, so both are set before it is
  // called.
  state_ = State::kCopies;
  typed_.Clear();
  message_.clear();
  shift_lock_ = false;
  context.view.ResetInferenceLock();
  context.view.SetTooltip({});
  return ToolEffect(true, std::move(*committed), Report());
}

}  // namespace tools
