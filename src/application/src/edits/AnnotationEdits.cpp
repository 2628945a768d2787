// Checking and changing the text of labels and dimensions, and restyling text labels, as named model operations.
#include "application/edits/AnnotationEdits.h"

#include <optional>
#include <string>

#include "detail/ModelEdits.h"
#include "model/EntityType.h"
#include "model/LinearDimension.h"
#include "model/Text.h"

namespace application {

namespace {

using detail::Failed;

document::DocumentError InvalidTextTarget() {
  return Failed("Invalid text target");
}

// The target's record when it is a live text or linear dimension of the model.
std::optional<model::Entity> FindAnnotation(const model::Model& model, const model::Entity& target) {
  // The handle is looked up again in this model, so a target that no longer exists there gives an
  // empty result instead of being used.
  std::optional<model::Entity> found = detail::FindInModel(model, target);
  if (!found) return std::nullopt;
  const model::EntityType type = found->GetType();
  if (type != model::EntityType::kText && type != model::EntityType::kLinearDimension) return std::nullopt;
  return found;
}

bool IsText(const model::Entity& entity) {
  return entity.GetType() == model::EntityType::kText;
}

// Fields the action leaves out keep their current value: with only a size of 20 given, the font
// and color stay as they were.
model::TextStyle Restyled(model::TextStyle style, const SetTextStyleAction& action) {
  if (action.font) style.font = *action.font;
  if (action.size) style.size = *action.size;
  if (action.color) style.color = *action.color;
  return style;
}

std::string TextStyleOperationName(const SetTextStyleAction& action) {
  // Counts the fields given. Exactly one gets its specific name, so a font alone gives "Change
  // text font", while font and size together, or none, give the general name.
  const int given = int{action.font.has_value()} + int{action.size.has_value()} + int{action.color.has_value()};
  if (given != 1) return "Change text style";
  if (action.font) return "Change text font";
  if (action.size) return "Change text size";
  return "Change text color";
}

}  // namespace

// The result tells whether the edit would change anything: true for a different text, false for
// the same one, and an error when the target or text is not acceptable. The model is not changed.
std::expected<bool, document::DocumentError> CheckAnnotationText(const model::Model& model,
                                                                 const SetAnnotationTextAction& action) {
  const std::optional<model::Entity> target = FindAnnotation(model, action.target);
  if (!target) return std::unexpected(InvalidTextTarget());
  if (IsText(*target)) {
    // Only labels refuse empty text; a dimension may be given an empty one.
    if (action.text.empty()) return std::unexpected(Failed("Text must not be empty"));
    return model::Text(target->GetState(), target->GetId()).GetText() != action.text;
  }
  return model::LinearDimension(target->GetState(), target->GetId()).GetText() != action.text;
}

// Looks the target up again instead of relying on an earlier check. The rule against empty labels
// is kept in CheckAnnotationText and not repeated here, so callers should run that first.
std::expected<void, document::DocumentError> SetAnnotationText(model::Model& model,
                                                               const SetAnnotationTextAction& action) {
  const std::optional<model::Entity> target = FindAnnotation(model, action.target);
  if (!target) return std::unexpected(InvalidTextTarget());
  if (IsText(*target)) {
    const model::Text text(target->GetState(), target->GetId());
    return detail::RunNamedOperation(model, "Edit text", "", [&](const model::ModelOperation& operation) {
      return text.SetText(operation, action.text);
    });
  }
  const model::LinearDimension dimension(target->GetState(), target->GetId());
  return detail::RunNamedOperation(model, "Edit dimension text", "", [&](const model::ModelOperation& operation) {
    return dimension.SetText(operation, action.text);
  });
}

// Has the same three outcomes as CheckAnnotationText, but for a whole list: one bad target or one
// invalid resulting style refuses all of it.
std::expected<bool, document::DocumentError> CheckTextStyle(const model::Model& model,
                                                            const SetTextStyleAction& action) {
  if (action.texts.empty()) return std::unexpected(Failed("Select a text label"));
  bool changes = false;
  for (const model::Text& handle : action.texts) {
    const std::optional<model::Entity> found = detail::FindInModel(model, handle);
    if (!found || !IsText(*found)) return std::unexpected(InvalidTextTarget());
    const model::TextStyle current = model::Text(found->GetState(), found->GetId()).GetStyle();
    // Validity is judged on the merged style, not on the action alone, because the fields left out
    // come from each label.
    const model::TextStyle restyled = Restyled(current, action);
    if (!restyled.IsValid()) {
      return std::unexpected(Failed("Text needs a size from 4 to 400 pixels and an opaque color"));
    }
    // The loop goes on after the first difference, so later labels are still checked. If the first
    // label already has the style and the second does not, the result is true.
    changes = changes || restyled != current;
  }
  return changes;
}

// All targets are checked before the operation begins, so a bad handle at the end of the list is
// found before any label is restyled.
std::expected<void, document::DocumentError> ApplyTextStyle(model::Model& model, const SetTextStyleAction& action) {
  for (const model::Text& text : action.texts) {
    const std::optional<model::Entity> found = detail::FindInModel(model, text);
    if (!found || !IsText(*found)) return std::unexpected(InvalidTextTarget());
  }
  return detail::RunNamedOperation(model, TextStyleOperationName(action), "",
                                   [&](const model::ModelOperation& operation) {
                                     for (const model::Text& text : action.texts) {
                                       // The current style is read from each label in turn. Giving
                                       // a size of 20 to two labels with different fonts therefore
                                       // keeps both fonts. The first refusal ends the loop and
                                       // becomes the operation's error.
                                       if (auto set = text.SetStyle(operation, Restyled(text.GetStyle(), action)); !set)
                                         return set;
                                     }
                                     return std::expected<void, model::ModelError>{};
                                   });
}

}  // namespace application
