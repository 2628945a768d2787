// The colour check shared by materials, paint and layers.
#pragma once

#include "model/Color.h"

namespace application {

// Each channel is a finite number from 0 to 1; negative zero counts as 0.
bool IsValidColor(const model::Color& color);

}  // namespace application
