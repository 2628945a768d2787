// Creating guides, texts, linear dimensions and section planes in a drawing context.
#include <cmath>
#include <vector>

#include "core/detail/AnnotationPoints.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/PerpendicularOffset.h"
#include "core/detail/WorldReach.h"
#include "core/validation/detail/AnnotationValidity.h"
#include "model/Entities.h"
#include "model/Guide.h"
#include "model/LinearDimension.h"
#include "model/SectionPlane.h"
#include "model/Text.h"
#include "model/ValueChecks.h"

namespace model {
namespace {

// The messages of one creator: the lock's, and the one for a context or payload it refuses.
struct CreatorMessages {
  // Handed to LockActiveState as the message for an operation that it refuses.
  const char* lock;
  // Used when the context is not valid or the payload fails its check, unless the payload is
  // merely out of range, which has its own message.
  const char* argument;
};

constexpr CreatorMessages kGuideMessages{"guide creation requires the active operation for this model",
                                         "guide requires finite position and valid direction"};
constexpr CreatorMessages kTextMessages{"text creation requires the active operation for this model",
                                        "text requires a label, a finite point and leader and a valid style"};
// The lock text is the same as for kTextMessages because both creators make a kText entity. The
// argument text differs, since a screen text has a position and no leader.
constexpr CreatorMessages kScreenTextMessages{"text creation requires the active operation for this model",
                                              "screen text requires a label, a finite position and a valid style"};
constexpr CreatorMessages kDimensionMessages{"dimension creation requires the active operation for this model",
                                             "dimension requires two distinct finite points and a finite offset"};
constexpr CreatorMessages kSectionPlaneMessages{"section plane creation requires the active operation for this model",
                                                "section plane requires a finite point and a nonzero normal"};

// The code is kInvalidState, while the range failures in CreateAnnotation carry kInvalidArgument,
// so a caller can tell the two kinds of refusal apart by code as well as by text.
ModelError MakeCreationArgumentError(const char* message) {
  return ModelError(ModelError::kInvalidState, message);
}

// Locks, tests the context and the prepared payload, and adds the record; the new handle on success. A payload
// that is finite but beyond the coordinate range, in the context or wherever the model places it, gets the range's
// message (code 2), others the creator's own.
template <typename Handle, typename Payload>
std::expected<Handle, ModelError> CreateAnnotation(const Entities& context, const ModelOperation& operation,
                                                   const CreatorMessages& messages, EntityType type, Payload payload,
                                                   bool valid) {
  // The last argument is true rather than context.IsValid(), so that an invalid context is
  // answered below with the creator's argument message and not with the lock's.
  auto locked = detail::LockActiveState(context.GetState(), operation, messages.lock, true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  // Asked only to explain a refusal: it takes effect when the context is valid and the payload has
  // already failed its check. It must precede the general test below, which would otherwise hide
  // the range message behind the creator's own.
  if (const std::optional<std::string_view> beyond = detail::PositionsBeyondRange(payload);
      context.IsValid() && !valid && beyond) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage(*beyond)));
  }
  if (!context.IsValid() || !valid) return std::unexpected(MakeCreationArgumentError(messages.argument));
  detail::ModelState& state = **locked;
  // Coordinates that pass the record's own check can still land out of range once the context is
  // placed through its containers, so the points are collected and tested against the context too.
  // This happens before a writer exists, so a refusal leaves the model as it was.
  std::vector<detail::Point3> points;
  detail::AppendAnnotationPoints(payload, points);
  if (!detail::PointsStayInRange(state, context.GetContext(), points)) {
    return std::unexpected(
        ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage(detail::PositionsName(payload))));
  }
  // The payload is moved into the new record here, so whatever reads it, such as PositionsName and
  // AppendAnnotationPoints, has to run earlier. Create yields the id that AddToContext then enters
  // in the context.
  detail::MutationWriter writer(state);
  const EntityId id = writer.Create(type, std::move(payload));
  writer.AddToContext(context.GetContext(), id);
  writer.Finish();
  // Only a guide has its context noted as changed in geometry. Texts, dimensions and section
  // planes are created without a note from this function.
  if (type == EntityType::kGuide) {
    state.NoteContextChange(operation.GetToken(), context.GetContext(), ChangeCategory::kGeometry);
  }
  return Handle(context.GetState(), id);
}

// Divided by its length when that length is positive and finite; otherwise as given, for the test to refuse.
cgmath::Vector3<double> SectionNormalMadeUnit(const cgmath::Vector3<double>& normal) {
  // A normal of (0, 0, 5) has a squared length of 25 and a length of 5, and comes back as (0, 0,
  // 1).
  const double length_squared = cgmath::LengthSquared(normal);
  const double length = std::sqrt(length_squared);
  // Written as a negated comparison so that NaN fails it as well. Very long normals fail because
  // their square overflows to infinity (a component of 1e200), very short ones because it
  // underflows to zero (1e-200). Dividing by such a length would give zeros, infinities or NaN.
  if (!(length_squared > 0.0) || !std::isfinite(length)) return normal;
  return normal / length;
}

}  // namespace

// The direction is stored with the length the caller gave it, unlike a section plane's normal,
// which is scaled to length one.
std::expected<Guide, ModelError> Entities::AddGuide(const ModelOperation& operation,
                                                    const cgmath::Point3<double>& position,
                                                    const cgmath::Vector3<double>& direction) const {
  detail::GuideRecord guide;
  guide.position = position;
  guide.direction = direction;
  // Checked in a statement of its own, here and in the other creators. CreateAnnotation takes the
  // payload by value and C++ leaves the order of arguments open, so a check written inside the
  // call could read a record that has already been moved from.
  const bool valid = detail::IsValidGuideRecord(guide);
  return CreateAnnotation<Guide>(*this, operation, kGuideMessages, EntityType::kGuide, std::move(guide), valid);
}

// screen_position stays unset, and that marks the text as one placed in the model:
// TransformTextRecord moves the point and leader of such a text only.
std::expected<Text, ModelError> Entities::AddText(const ModelOperation& operation, std::string label,
                                                  const cgmath::Point3<double>& point,
                                                  const cgmath::Vector3<double>& leader, TextStyle style) const {
  detail::TextRecord text;
  text.text = std::move(label);
  text.point = point;
  text.leader = leader;
  text.style = std::move(style);
  const bool valid = detail::IsValidTextRecord(text);
  return CreateAnnotation<Text>(*this, operation, kTextMessages, EntityType::kText, std::move(text), valid);
}

// Makes the same record and entity type as AddText. The set screen_position tells the two apart,
// while point and leader keep the record's defaults.
std::expected<Text, ModelError> Entities::AddScreenText(const ModelOperation& operation, std::string label,
                                                        const cgmath::Point2<double>& screen_position,
                                                        TextStyle style) const {
  detail::TextRecord text;
  text.text = std::move(label);
  text.screen_position = screen_position;
  text.style = std::move(style);
  const bool valid = detail::IsValidTextRecord(text);
  // Passes the screen text messages, so that a refusal speaks of the position and not of a leader
  // the caller never gave.
  return CreateAnnotation<Text>(*this, operation, kScreenTextMessages, EntityType::kText, std::move(text), valid);
}

// The stored offset is what PerpendicularOffset makes of the caller's, so a later read need not
// return the vector that was passed in.
std::expected<LinearDimension, ModelError> Entities::AddLinearDimension(const ModelOperation& operation,
                                                                        const cgmath::Point3<double>& start,
                                                                        const cgmath::Point3<double>& end,
                                                                        const cgmath::Vector3<double>& offset,
                                                                        std::string text) const {
  detail::DimensionRecord dimension;
  dimension.start = start;
  dimension.end = end;
  // Computed before the validity check, so the check sees the offset that will be stored.
  // TransformDimensionRecord derives it in the same way after a move.
  dimension.offset = detail::PerpendicularOffset(start, end, offset);
  dimension.text = std::move(text);
  const bool valid = detail::IsValidDimensionRecord(dimension);
  return CreateAnnotation<LinearDimension>(*this, operation, kDimensionMessages, EntityType::kLinearDimension,
                                           std::move(dimension), valid);
}

// Only the point and the direction of the normal matter in the given plane. Normals of (0, 0, 5)
// and (0, 0, 1) through one point give the same record.
std::expected<SectionPlane, ModelError> Entities::AddSectionPlane(const ModelOperation& operation,
                                                                  const cgmath::Plane3<double>& plane, std::string name,
                                                                  std::string symbol) const {
  detail::SectionPlaneRecord section;
  section.point = plane.point;
  // A zero normal passes through unchanged, so it reaches the check below as zero instead of as
  // NaN from a division by zero.
  section.normal = SectionNormalMadeUnit(plane.normal);
  section.name = std::move(name);
  section.symbol = std::move(symbol);
  const bool valid = detail::IsValidSectionPlaneRecord(section);
  return CreateAnnotation<SectionPlane>(*this, operation, kSectionPlaneMessages, EntityType::kSectionPlane,
                                        std::move(section), valid);
}

}  // namespace model
