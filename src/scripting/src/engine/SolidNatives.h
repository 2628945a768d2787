// The natives of face intersection between elements and of the solid tools on groups and component instances.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "model/ContextOccurrence.h"
#include "model/DrawingElement.h"
#include "model/Id.h"
#include "scripting/Call.h"

namespace scripting::detail {

// The numbers that group the faces found under one listed container, by the container's id.
using SourceNumbers = std::map<model::EntityId, uint64_t>;

// Argument 1: at least `minimum` groups or component instances lying directly in `context`.
std::vector<model::DrawingElement> ReadSolids(const Call& call, const model::Entities& context, size_t minimum);
// The faces of the elements in the coordinates of the context that holds them: a face as it is, a group or component
// instance with every face inside it at any depth. Faces under a container carry the container's source number.
std::vector<model::FaceOccurrence> AddFaceOccurrences(std::span<const model::DrawingElement> elements,
                                                      SourceNumbers& sources);

Value IntersectWith(Call& call);
Value SolidUnion(Call& call);
Value SolidIntersect(Call& call);
Value SolidSubtract(Call& call);
Value SolidTrim(Call& call);
Value SolidSplit(Call& call);
Value SolidModify(Call& call);
Value SolidOuterShell(Call& call);

}  // namespace scripting::detail
