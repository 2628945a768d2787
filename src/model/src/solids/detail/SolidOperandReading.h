// What the solid operations read of a solid: its definition's contents and its placement.
#pragma once

#include <optional>

#include "foundation/cgmath/Affine3.h"
#include "model/Entities.h"
#include "model/Entity.h"
#include "model/ModelError.h"

namespace model::detail {

struct SolidOperandReading {
  Entities entities;
  cgmath::Affine3<double> transformation;
};

// The contents and transformation of a live group or component instance; nothing for any other entity.
[[nodiscard]] std::optional<SolidOperandReading> ReadSolidOperand(const Entity& solid);

// Code 1 with CheckSolidOperand's sentence (or the general one when it has none), naming the solid.
[[nodiscard]] ModelError MakeSolidOperandError(const Entity& solid);

}  // namespace model::detail
