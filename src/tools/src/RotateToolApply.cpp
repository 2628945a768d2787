// The rotate tool's typed angles, slopes and copy counts, its measurement box, and its commits.
#include <fmt/format.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "detail/CommittedSelection.h"
#include "detail/DrawingSupport.h"
#include "foundation/units/AngleParser.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "tools/RotateTool.h"
#include "tools/ToolCommit.h"

namespace tools {
namespace {

// Beyond a thousand turns a typed angle is taken for a slip of the keyboard.
std::optional<double> ParseAngle(std::string_view text) {
  const std::optional<double> degrees = units::ParseAngleDegrees(text);
  // The limit applies to the magnitude and is inclusive: 360000 and -360000 pass, while 360001
  // yields nullopt just as unreadable text does.
  if (!degrees || std::abs(*degrees) > 360000) return std::nullopt;
  return degrees;
}

}  // namespace

ToolResult RotateTool::OnCharacter(ToolContext& context, uint32_t code_point) {
  if (!PassesContextCheck(context)) return Unconsumed();
  if ((step_ != Step::kAngle && step_ != Step::kFinished) || !IsTypeableCharacter(code_point)) return Unconsumed();
  if (typed_.IsEmpty()) {
    const bool counts = step_ == Step::kFinished && copy_ && IsCountOperator(code_point);
    if (!IsLengthStartCharacter(code_point) && !counts) return Unconsumed();
    // The sign is fixed once, at the first character, from the side already turned to. At an angle
    // of -30, typing 45 means -45, and a parsed -45 means 45. Later characters must not take it
    // again, because ParseTypedValue has overwritten angle_ by then.
    typing_sign_ = (step_ == Step::kAngle ? angle_ : committed_angle_) < 0 ? -1 : 1;
    // A new entry starts from the array last committed, so a count typed earlier but not applied
    // does not carry over.
    if (step_ == Step::kFinished) pending_array_ = applied_array_;
  }
  typed_.Append(code_point);
  ParseTypedValue();
  return ConsumedWithInference();
}

// Shared by live typing and Apply. Empty text counts as valid and changes neither angle_ nor
// pending_array_, which lets Apply commit an angle set without typing. On failure the last good
// angle_ stays in place, so value_valid_ has to be checked before it is shown.
bool RotateTool::ParseTypedValue() {
  message_.clear();
  value_valid_ = true;
  if (typed_.IsEmpty()) return true;
  if (step_ == Step::kFinished && copy_ && IsArrayInput(typed_.Text())) {
    if (auto parsed = ParseArrayInput(applied_array_, typed_.Text())) {
      pending_array_ = *parsed;
      // Earlier characters of this entry may have been read as an angle: 80 sets angle_ before a %
      // turns the text into array input. Without this line the copies would turn by the typed
      // number.
      angle_ = committed_angle_;
    } else {
      value_valid_ = false;
    }
    return value_valid_;
  }
  if (const std::optional<double> value = ParseAngle(typed_.Text())) {
    angle_ = *value * typing_sign_;
  } else {
    value_valid_ = false;
  }
  return value_valid_;
}

cgmath::Affine3<double> RotateTool::CopyTransform(const cgmath::Point3<double>& centre,
                                                  const cgmath::Vector3<double>& axis, double angle,
                                                  const CopyArray& array, uint64_t k) const {
  // The remainder lies within -180 to 180 and gives the same pose: a fraction of 3 on 150 degrees
  // makes 450, which becomes 90.
  const double degrees = std::remainder(array.Fraction(k) * angle, 360.0);
  return cgmath::Affine3<double>::Rotation(centre, axis, degrees).Compose(ScaleAboutPoint(centre, array.ScaleAt(k)));
}

ToolResult RotateTool::Apply(ToolContext& context) {
  if (!PassesContextCheck(context)) return Unconsumed();
  if (step_ != Step::kAngle && step_ != Step::kFinished) return Unconsumed();
  const bool revising = step_ == Step::kFinished;
  if (revising && typed_.IsEmpty()) return Consumed();
  if (!ParseTypedValue() || (!revising && typed_.IsEmpty() && !current_)) return Consumed();
  // A revision needs the committed centre, because centre_ is cleared at the end of each commit.
  const std::optional<cgmath::Point3<double>> centre = revising ? committed_centre_ : centre_;
  const cgmath::Vector3<double> axis = revising ? committed_axis_ : axis_;
  if (!centre || !context.document) return Unconsumed();
  // A first turn of nothing makes no edit. A revision is let through, since a typed 0 must still
  // replace the earlier turn.
  if (!revising && !copy_ && std::abs(angle_) < 1e-10) return Consumed();

  const std::string_view name = copy_ ? "Rotate Copy" : "Rotate";
  auto operation = detail::ModelOf(context).BeginOperation(std::string(name));
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  const model::Entities entities = detail::ActivePath(context).GetEntities();
  if (revising) {
    // Takes back the previous result inside the same operation, so a revision replaces it: 30
    // followed by 45 ends at 45, not 75.
    if (auto restored = operation->RestoreLastEdit(preview_.Stamp().Revision()); !restored) {
      return std::unexpected(ToolErrorFromModelError(restored.error()));
    }
  }
  std::vector<model::DrawingElement> made;
  if (copy_) {
    std::vector<cgmath::Affine3<double>> transforms;
    for (uint64_t k = 1; k <= pending_array_.count; ++k) {
      transforms.push_back(preview_.ToContext(CopyTransform(*centre, axis, angle_, pending_array_, k)));
    }
    auto copied = entities.CopyEntities(*operation, preview_.Targets(), transforms);
    if (!copied) {
      // Returns before CommitToolOperation and before the step or the typed text changes, so the
      // user can correct the entry while Status shows the message.
      message_ = std::move(copied.error().message);
      return Consumed();
    }
    made = std::move(*copied);
  } else {
    const auto rotation = cgmath::Affine3<double>::Rotation(*centre, axis, std::remainder(angle_, 360.0));
    if (auto turned = entities.TransformEntities(*operation, preview_.Targets(), preview_.ToContext(rotation));
        !turned) {
      message_ = std::move(turned.error().message);
      return Consumed();
    }
  }
  auto committed = CommitToolOperation(*operation, revising, preview_.Stamp().Revision());
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  copies_ = std::move(made);
  if (copy_) detail::SelectCommitted(context.document->selection, copies_, name);
  if (!revising) {
    committed_centre_ = centre;
    committed_axis_ = axis;
    locked_axis_.reset();
    plane_point_.reset();
    lock_key_ = Key::kNone;
    plane_lock_ = false;
  }
  centre_.reset();
  step_ = Step::kFinished;
  preview_.Refresh(context);
  // These become the base of the next entry: its sign comes from committed_angle_, and array text
  // is parsed against applied_array_.
  committed_angle_ = angle_;
  applied_array_ = pending_array_;
  typed_.Clear();
  message_.clear();
  value_valid_ = true;
  ToolResult result = ConsumedWithInference();
  result->changes = std::move(*committed);
  return result;
}

std::string RotateTool::MeasurementValue() const {
  if (!typed_.IsEmpty()) return typed_.Text();
  if (step_ == Step::kAngle || step_ == Step::kFinished) return fmt::format("{:.2f}°", angle_);
  return {};
}

MeasurementBox RotateTool::MeasurementState() const {
  MeasurementBox box;
  box.label = MeasurementLabel();
  box.value = MeasurementValue();
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  if (box.value.empty() || typed_.IsEmpty()) return box;
  const bool counting = step_ == Step::kFinished && copy_;
  if (counting && IsArrayInput(typed_.Text())) {
    box.label = "Copies";
    auto described = DescribeArrayInput(applied_array_, typed_.Text());
    box.state = described ? MeasurementBox::State::kTypedValid : MeasurementBox::State::kTypedInvalid;
    box.message = described ? std::move(*described) : std::move(described.error());
  } else if (value_valid_) {
    box.state = MeasurementBox::State::kTypedValid;
    // Shows the angle after the sign is applied, so 45 typed on the negative side reads as
    // -45.00°.
    box.message = fmt::format("→ {:.2f}°", angle_);
  } else {
    box.state = MeasurementBox::State::kTypedInvalid;
    box.message = counting ? "Not an angle or count" : "Not an angle or slope";
  }
  return box;
}

}  // namespace tools
