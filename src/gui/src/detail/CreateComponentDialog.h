// The Create Component dialog: the name of a component made from the selection, asked while the session waits for
// it, with the selection's box previewed in the 3D view.
#pragma once

#include <imgui.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/actions/Action.h"
#include "application/text3d/DialogPreview.h"

namespace application {
struct PresentationState;
}

namespace gui::detail {

// The name without leading and trailing spaces, tabs, line feeds and carriage returns.
[[nodiscard]] std::string_view TrimComponentName(std::string_view name);
// Empty when the name can be used; otherwise why not (an empty reason when no message is shown).
[[nodiscard]] std::optional<std::string> ComponentNameProblem(std::string_view trimmed,
                                                              std::span<const std::string> existing);

class CreateComponentDialog {
 public:
  void Draw(const application::PresentationState& presentation, std::vector<application::Action>& actions,
            ImVec2 anchor);
  [[nodiscard]] std::optional<application::DialogPreview> Preview() const;

 private:
  bool requested_last_frame_ = false;
  bool preview_active_ = false;
  std::string name_;
};

}  // namespace gui::detail
