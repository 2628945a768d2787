// Closed solids: whether a drawing context holds one, why an element cannot serve as one, and the volume it
// encloses. Queries only: none of them changes the model or needs an operation.
#pragma once

#include <optional>
#include <string>

#include "foundation/cgmath/Affine3.h"
#include "model/Entities.h"
#include "model/Entity.h"

namespace model {

// The context holds faces and no group or component instance, and every one of its edges bounds exactly two
// different faces that run along it in opposite directions. Guides, texts, dimensions and section planes do not
// matter.
[[nodiscard]] bool IsClosedSolid(const Entities& context);

// How a sentence about a solid names it: a group's or instance's name (an instance without one by its
// definition's) in double quotes, else "a group" or "a component".
[[nodiscard]] std::string SolidOperandName(const Entity& element);

// Nothing when the element is a live group or component instance whose definition holds a closed solid; otherwise
// the sentence that tells the user why it cannot serve as one.
[[nodiscard]] std::optional<std::string> CheckSolidOperand(const Entity& element);

// The volume the closed solid of the context encloses under `transformation`, a shell inside an odd number of
// others counting as a cavity. Nothing when the context is not a closed solid, or when no containment ray decides
// whether a shell lies inside another.
[[nodiscard]] std::optional<double> SolidVolume(const Entities& context, const cgmath::Affine3<double>& transformation);

}  // namespace model
