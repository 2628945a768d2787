// The Layers panel: the default layer and the model's layers, each with an eye and a colour swatch; layers are
// added, deleted, renamed and recoloured here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "application/actions/Action.h"
#include "application/presentation/LayerPresentation.h"
#include "detail/PendingColor.h"
#include "detail/ShownModel.h"
#include "gui/MenuEntry.h"

namespace gui::detail {

inline constexpr char kLayersTitle[] = "\xEE\x80\x95  Layers###Layers";

// The presentation's layer rows; none without a list.
std::span<const application::LayerPresentation> LayerRows(
    const std::shared_ptr<const std::vector<application::LayerPresentation>>& layers);

class ImLayers {
 public:
  static MenuEntry GetMenuEntry(bool& open);
  // The bookkeeping, every frame: another model with layers opens the panel; a deleted layer is no longer selected.
  void Follow(uint64_t model_serial, std::span<const application::LayerPresentation> layers, bool& open);
  void DrawContent(std::span<const application::LayerPresentation> layers, const ShownModel& model,
                   std::vector<application::Action>& actions);
  // The panel's own choice of row; it changes nothing in the model.
  void Select(model::Layer layer) { selected_ = std::move(layer); }
  [[nodiscard]] const std::optional<model::Layer>& Selected() const { return selected_; }

 private:
  void DrawDetails(const application::LayerPresentation& row, bool active, uint64_t model_serial,
                   std::vector<application::Action>& actions);

  std::optional<model::Layer> selected_;
  uint64_t shown_model_serial_ = 0;
  // A colour drag in the detail block, for the layer it started on.
  PendingColor pending_color_;
  std::optional<model::Layer> pending_layer_;
};

}  // namespace gui::detail
