// Presentations as the frame builders fill them, for the command tests.
#pragma once

#include "application/presentation/PresentationState.h"

namespace application::test {

// An idle session with an editable document, an empty history, nothing selected and shaded faces.
inline PresentationState EditablePresentation() {
  PresentationState presentation;
  presentation.session_idle = true;
  presentation.document_available = true;
  presentation.editable = true;
  presentation.import_enabled = true;
  presentation.export_enabled = true;
  presentation.model_settings_enabled = true;
  return presentation;
}

}  // namespace application::test
