// The Scenes panel: the model's scenes in order, to add, update, delete, play, show, reorder by dragging, rename
// and set whether a scene saves the visible layers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "application/actions/Action.h"
#include "gui/MenuEntry.h"

namespace application {
struct PresentationState;
}

namespace gui::detail {

inline constexpr char kScenesTitle[] = "\xEE\x80\x94  Scenes###Scenes";

// The panel's own selected scene: it follows the camera's current scene and the scene's name, so that it survives
// reordering, renaming and deleting other scenes.
class SceneSelection {
 public:
  // Once a frame, open or not; true when another model with scenes is shown, which opens the panel.
  bool Follow(uint64_t model_serial, std::span<const std::string> names, std::optional<uint64_t> current);
  void Select(uint64_t index, std::string name);
  void Rename(std::string name) { name_ = std::move(name); }
  [[nodiscard]] std::optional<uint64_t> Selected() const { return selected_; }

 private:
  std::optional<uint64_t> selected_;
  std::string name_;
  std::optional<uint64_t> last_current_;
  uint64_t shown_model_serial_ = 0;
};

class ImScenes {
 public:
  static MenuEntry GetMenuEntry(bool& open);
  // The bookkeeping, every frame before the column is laid out.
  void Follow(const application::PresentationState& presentation, bool& open);
  void DrawContent(const application::PresentationState& presentation, std::vector<application::Action>& actions);

 private:
  SceneSelection selection_;
};

}  // namespace gui::detail
