// The Widget Gallery: every shared widget of the interface on one page, bound to the sample values of a small stair,
// so that their look and behaviour can be tried side by side. It keeps its values in memory only, produces no
// action and never touches the model.
#pragma once

#include <array>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "application/presentation/ModelLists.h"
#include "gui/MenuEntry.h"

namespace application {
struct PresentationState;
}

namespace gui::detail {

inline constexpr char kWidgetGalleryTitle[] = "Widget Gallery###Widget Gallery";

struct ImWidgetGallery {
  [[nodiscard]] MenuEntry GetMenuEntry();
  // Nothing while closed.
  void Draw(const application::PresentationState& presentation);

  bool open = false;
  std::string name = "Main stair";
  std::string notes = "Treads are oak; risers are painted.";
  double ratio = 0.65;
  int32_t steps = 14;
  double riser_height = 0.18;
  double width = 1.1;
  double turn = std::numbers::pi / 2;
  double opacity = 80;
  int32_t segments = 24;
  bool add_railing = true;
  bool landing = false;
  int shape = 0;
  int finish = 1;
  std::array<float, 4> accent{1.0f, 0.576f, 0.027f, 1.0f};
  std::optional<application::MaterialId> material;
  std::string selected_part = "treads";
  std::vector<std::string> cut_list_selection;
  std::array<float, 2> landing_point{140, 30};
};

}  // namespace gui::detail
