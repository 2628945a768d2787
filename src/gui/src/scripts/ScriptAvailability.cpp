// Whether scripts can be used, read from the frame's presentation.
#include "scripts/detail/ScriptAvailability.h"

#include "application/presentation/PresentationState.h"

namespace gui::detail {

ScriptAvailability ScriptAvailabilityOf(const application::PresentationState& presentation) {
  return {.runtime = presentation.scripting_available,
          .can_run = presentation.scripting_available && presentation.export_enabled};
}

}  // namespace gui::detail
