// The Divide prompt: into how many segments the selected edges are cut, previewed in the 3D view while it shows.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "application/actions/Action.h"
#include "application/text3d/DialogPreview.h"

namespace application {
struct PresentationState;
}

namespace gui::detail {

class DividePrompt {
 public:
  static constexpr int32_t kFewestSegments = 2;
  static constexpr int32_t kMostSegments = 1000;

  void Request() { open_requested_ = true; }
  // The dialog's top-left corner goes 16 pixels right of and below the anchor.
  void Draw(const application::PresentationState& presentation, std::vector<application::Action>& actions,
            ImVec2 anchor);
  [[nodiscard]] std::optional<application::DialogPreview> Preview() const;
  // Kept between openings.
  [[nodiscard]] int32_t Segments() const { return segments_; }
  void SetSegments(int32_t segments);

 private:
  bool open_requested_ = false;
  bool preview_active_ = false;
  int32_t segments_ = kFewestSegments;
};

}  // namespace gui::detail
