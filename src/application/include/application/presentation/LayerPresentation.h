// One row of the Layers panel and of the Properties panel's layer chooser, per layer of the open model.
#pragma once

#include <string>

#include "model/Color.h"
#include "model/Layer.h"

namespace application {

struct LayerPresentation {
  model::Layer layer;
  std::string name;
  model::Color color;
  bool visible = true;
};

}  // namespace application
