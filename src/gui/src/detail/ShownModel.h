// Which model the column's panels show and whether it takes edits now: the part of the frame's presentation each
// of them reads besides its own rows.
#pragma once

#include <cstdint>

namespace application {
struct PresentationState;
}  // namespace application

namespace gui::detail {

struct ShownModel {
  // Another serial is another model; the revision grows with each change of the same one.
  uint64_t serial = 0;
  uint64_t revision = 0;
  bool editable = false;
  bool loading = false;
};

[[nodiscard]] ShownModel ShownModelOf(const application::PresentationState& presentation);

}  // namespace gui::detail
