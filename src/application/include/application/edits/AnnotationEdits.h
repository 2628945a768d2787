// Changing the text of a label or a dimension, and the style of text labels. Every error is code 5.
#pragma once

#include <expected>

#include "application/actions/SessionAction.h"
#include "application/document/DocumentError.h"

namespace model {
class Model;
}  // namespace model

namespace application {

// The target must be a live text or linear dimension of this model ("Invalid text target"); a label's text must not
// be empty ("Text must not be empty"). True when the text differs.
std::expected<bool, document::DocumentError> CheckAnnotationText(const model::Model& model,
                                                                 const SetAnnotationTextAction& action);
// One "Edit text" (label) or "Edit dimension text" operation.
std::expected<void, document::DocumentError> SetAnnotationText(model::Model& model,
                                                               const SetAnnotationTextAction& action);

// Fails for an empty target list ("Select a text label"), a target that is not a live text of this model, or a
// restyled style that is not valid; every target is checked. True when some text's style would change.
std::expected<bool, document::DocumentError> CheckTextStyle(const model::Model& model,
                                                            const SetTextStyleAction& action);
// Restyles every target in one operation named after the one field given ("Change text font", "Change text size",
// "Change text color"), else "Change text style"; all or nothing.
std::expected<void, document::DocumentError> ApplyTextStyle(model::Model& model, const SetTextStyleAction& action);

}  // namespace application
