// Text handle reads and edits: label, screen position and style.
#include "model/Text.h"

#include <cmath>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/TypedAccess.h"
#include "model/ValueChecks.h"

namespace model {
namespace {

// The locked model and the text's live record, the first two steps of every edit.
struct LockedText {
  // Owns the model for as long as the struct lives, which keeps the raw pointer beside it from
  // outlasting the state it points into.
  std::shared_ptr<detail::ModelState> state;
  const detail::TextRecord* record = nullptr;
};

// The operation is checked before the text, so a call with an unusable operation reports that even
// if the text has been deleted too. Setters compare new values against the returned record before
// they write.
std::expected<LockedText, ModelError> LockText(const Text& text, const ModelOperation& operation) {
  auto locked = detail::LockActiveState(text.GetState(), operation, "invalid text operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  const auto* record = detail::ResolveLivePayload<detail::TextRecord>(text.GetState(), text.GetId(), EntityType::kText);
  if (record == nullptr) return std::unexpected(ModelError(ModelError::kInvalidEntity, "invalid text"));
  return LockedText{std::move(*locked), record};
}

// Attaches the text's id, so the caller can tell which entity refused the value.
ModelError TextArgumentError(const Text& text, std::string message) {
  return ModelError(ModelError::kInvalidState, std::move(message), {text.GetId().GetValue()});
}

// One journaled change of the text's record.
template <typename Change>
void WriteText(detail::ModelState& state, const Text& text, Change change) {
  // The change runs between Edit and Finish and has no way to report failure, so setters do their
  // validation before they come here.
  detail::MutationWriter writer(state);
  change(writer.Edit(text.GetId()).payload.Get<detail::TextRecord>());
  writer.Finish();
}

}  // namespace

std::string Text::GetText() const {
  return detail::ResolvePayload<detail::TextRecord>(*this).text;
}
cgmath::Point3<double> Text::GetPoint() const {
  return detail::ResolvePayload<detail::TextRecord>(*this).point;
}
cgmath::Vector3<double> Text::GetLeader() const {
  return detail::ResolvePayload<detail::TextRecord>(*this).leader;
}
// Having a value is what marks a text as screen text: IsScreenText tests for it, and
// SetScreenPosition refuses a text without one.
std::optional<cgmath::Point2<double>> Text::GetScreenPosition() const {
  return detail::ResolvePayload<detail::TextRecord>(*this).screen_position;
}
bool Text::IsScreenText() const {
  return detail::ResolvePayload<detail::TextRecord>(*this).screen_position.has_value();
}
TextStyle Text::GetStyle() const {
  return detail::ResolvePayload<detail::TextRecord>(*this).style;
}

// The lock comes before the look at the argument, so an empty string passed with an unusable
// operation is reported as an operation error.
std::expected<void, ModelError> Text::SetText(const ModelOperation& operation, std::string text) const {
  auto locked = LockText(*this, operation);
  if (!locked) return std::unexpected(std::move(locked.error()));
  if (text.empty()) return std::unexpected(TextArgumentError(*this, "text must not be empty"));
  if (locked->record->text == text) return {};
  // The string is captured by reference and moved into the record. That works because WriteText
  // runs the change once and the comparison above is already done.
  WriteText(*locked->state, *this, [&](detail::TextRecord& record) { record.text = std::move(text); });
  return {};
}

std::expected<void, ModelError> Text::SetScreenPosition(const ModelOperation& operation,
                                                        const cgmath::Point2<double>& position) const {
  auto locked = LockText(*this, operation);
  if (!locked) return std::unexpected(std::move(locked.error()));
  // A text without a screen position cannot gain one here, so this call moves screen text but does
  // not convert other text into it. The check also makes the dereference in the later comparison
  // valid.
  if (!locked->record->screen_position) {
    return std::unexpected(TextArgumentError(*this, "only screen text has a screen position"));
  }
  // Tested ahead of the range so that NaN and infinity get their own message.
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
    return std::unexpected(TextArgumentError(*this, "screen position must be finite"));
  }
  // The rule AddScreenText applies, so that a moved screen text stays one the model keeps.
  if (!IsInCoordinateRange(position.x) || !IsInCoordinateRange(position.y)) {
    return std::unexpected(
        ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("screen text position"), {GetId().GetValue()}));
  }
  // The comparison is exact, so even a tiny shift is written, while the same position again opens
  // no writer.
  if (*locked->record->screen_position == position) return {};
  WriteText(*locked->state, *this, [&](detail::TextRecord& record) { record.screen_position = position; });
  return {};
}

// Replaces the style as a whole. To change one property, a caller starts from GetStyle, alters the
// copy and passes it back; otherwise the remaining properties are overwritten too.
std::expected<void, ModelError> Text::SetStyle(const ModelOperation& operation, TextStyle style) const {
  auto locked = LockText(*this, operation);
  if (!locked) return std::unexpected(std::move(locked.error()));
  // Validity is judged on the complete style, so one bad property rejects the call and the stored
  // style stays as it was.
  if (!style.IsValid()) {
    return std::unexpected(TextArgumentError(*this, "text needs a size from 4 to 400 pixels and an opaque color"));
  }
  if (locked->record->style == style) return {};
  WriteText(*locked->state, *this, [&](detail::TextRecord& record) { record.style = std::move(style); });
  return {};
}

}  // namespace model
