// A test model with the instance paths its cases name: the root, or a walk of containers down from it.
#pragma once

#include <vector>

#include "model/DrawingElement.h"
#include "model/InstancePath.h"
#include "model/Model.h"

namespace application {

struct ModelWithPaths {
  model::Model model;

  [[nodiscard]] model::InstancePath Root() const { return *model::InstancePath::Root(model); }
  [[nodiscard]] model::InstancePath To(const std::vector<model::DrawingElement>& steps) const {
    model::InstancePath path = Root();
    for (const model::DrawingElement& step : steps) path = *path.Append(step);
    return path;
  }
};

}  // namespace application
