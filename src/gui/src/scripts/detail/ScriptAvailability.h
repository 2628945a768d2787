// Whether scripts can be used now, as the Script Editor and Script Console offer them.
#pragma once

namespace application {
struct PresentationState;
}  // namespace application

namespace gui::detail {

struct ScriptAvailability {
  // A scripting runtime exists.
  bool runtime = false;
  // A script may start: a runtime exists and the document can be used.
  bool can_run = false;
};

[[nodiscard]] ScriptAvailability ScriptAvailabilityOf(const application::PresentationState& presentation);

}  // namespace gui::detail
