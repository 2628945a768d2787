// The shown model's identity and edit state, read from the frame's presentation.
#include "detail/ShownModel.h"

#include "application/presentation/PresentationState.h"

namespace gui::detail {

ShownModel ShownModelOf(const application::PresentationState& presentation) {
  return {.serial = presentation.model_serial,
          .revision = presentation.model_revision,
          .editable = presentation.editable,
          .loading = presentation.loading};
}

}  // namespace gui::detail
