// The 3D text under edit, as the 3D Text dialog opens on it.
#pragma once

#include "application/text3d/Text3dParameters.h"
#include "model/ComponentDefinition.h"

namespace application {

struct Text3dEdit {
  // The definition of the selected instance, not the instance.
  model::ComponentDefinition definition;
  Text3dParameters parameters;
};

}  // namespace application
