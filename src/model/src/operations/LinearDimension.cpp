// Linear-dimension handle reads, its text override edit and the label the override expands to.
#include "model/LinearDimension.h"

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/TypedAccess.h"

namespace model {

// Reads a dimension's end points, offset and text, stores a new text under the active operation,
// and builds a label from a text and a length. SetText keeps the text as given, placeholders
// included; ExpandDimensionText fills them in without touching the model.
cgmath::Point3<double> LinearDimension::GetStart() const {
  return detail::ResolvePayload<detail::DimensionRecord>(*this).start;
}
cgmath::Point3<double> LinearDimension::GetEnd() const {
  return detail::ResolvePayload<detail::DimensionRecord>(*this).end;
}
cgmath::Vector3<double> LinearDimension::GetOffset() const {
  return detail::ResolvePayload<detail::DimensionRecord>(*this).offset;
}
std::string LinearDimension::GetText() const {
  return detail::ResolvePayload<detail::DimensionRecord>(*this).text;
}

std::expected<void, ModelError> LinearDimension::SetText(const ModelOperation& operation, std::string text) const {
  auto locked = detail::LockActiveState(GetState(), operation, "invalid dimension operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  const auto* record =
      detail::ResolveLivePayload<detail::DimensionRecord>(GetState(), GetId(), EntityType::kLinearDimension);
  if (record == nullptr) return std::unexpected(ModelError(ModelError::kInvalidEntity, "invalid dimension"));
  // Compared before the move below empties the parameter.
  if (record->text == text) return {};
  detail::MutationWriter writer(**locked);
  writer.Edit(GetId()).payload.Get<detail::DimensionRecord>().text = std::move(text);
  writer.Finish();
  return {};
}

std::string ExpandDimensionText(std::string_view text, std::string_view length) {
  // An empty text means the label is the length alone.
  if (text.empty()) return std::string(length);
  constexpr std::string_view kPlaceholder = "<>";
  std::string label;
  size_t from = 0;
  // With the text "about <>" and the length "2 m", the label becomes "about 2 m".
  for (size_t at = text.find(kPlaceholder); at != std::string_view::npos; at = text.find(kPlaceholder, from)) {
    label.append(text.substr(from, at - from)).append(length);
    // The search goes on in the text, not in the label, so a placeholder inside the length is not
    // expanded again.
    from = at + kPlaceholder.size();
  }
  // Adds what follows the last placeholder, or the whole text if there was none.
  return label.append(text.substr(from));
}

}  // namespace model
