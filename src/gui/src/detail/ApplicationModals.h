// The program's own modal dialogs: replacing an existing project file, unsaved changes, a load in progress and a
// reported error. Each is drawn every frame and opens itself from the presentation.
#pragma once

#include <cstdint>
#include <vector>

#include "application/actions/Action.h"

namespace application {
struct PresentationState;
}

namespace gui::detail {

void DrawReplaceProjectModal(const application::PresentationState& presentation,
                             std::vector<application::Action>& actions);
void DrawUnsavedChangesModal(const application::PresentationState& presentation,
                             std::vector<application::Action>& actions);
// Also hides the 3D view behind a plain background while loading.
void DrawLoadingModal(const application::PresentationState& presentation);
// Opens once for every rise of the error serial past the one seen last.
void DrawApplicationErrorModal(uint64_t& last_error_serial_seen, const application::PresentationState& presentation);

}  // namespace gui::detail
