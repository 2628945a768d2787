// What the user edits: the instance path into the open context and the elements selected in it.
#pragma once

#include <vector>

#include "model/DrawingElement.h"
#include "model/InstancePath.h"

namespace application {

struct EditingContext {
  // Into the context being edited; world coordinates come from its transformation.
  model::InstancePath path;
  // In selection order, each directly in the path's context.
  std::vector<model::DrawingElement> selection;
};

}  // namespace application
