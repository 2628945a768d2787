// The status bar along the bottom of the window: the active tool, its options, steps, instruction, typing examples
// and key hints fitted to the width, the measurement box or the model's units, and the selection summary.
#pragma once

#include <string>

namespace application {
struct PresentationState;
}

namespace gui::detail {

struct StatusBarResult {
  bool feedback = false;  // the Feedback button was pressed
  bool units = false;     // the units label was pressed
};

// The "Feedback" button shows while a report can be offered.
StatusBarResult DrawStatusBar(const application::PresentationState& presentation, bool feedback_available);
// The samples of the typing examples: "a", "a or b", "a, b or c".
std::string JoinTypingExamples(const application::PresentationState& presentation);

}  // namespace gui::detail
