// A file imported as a component is placed under the pointer, so contents it holds beyond the coordinate range (a
// site in survey coordinates) are moved into the range by a whole offset first, by the rule the mesh import follows.
#pragma once

#include <optional>

#include "assembly/detail/SkpDocument.h"
#include "foundation/cgmath/Point.h"

namespace openskp {

// The whole offset, in metres, that interchange::OffsetIntoRange gives the box of everything the root places: its
// vertices, texts and dimensions and, through every level of placements, the placements' origins and the contents
// of the definitions they place. None when that box lies in the range, or spans more than the range holds.
[[nodiscard]] std::optional<cgmath::Vector3<double>> SkpRootOffset(const SkpDocument& document);

// Moves every position the root holds by minus `offset` (metres): its vertices, its instances' translations, the
// points of its texts and dimensions and its section planes; its faces' texture placements follow, so that each
// point of a face shows what it showed. The definitions' contents stay as they are: the root's instances place them.
void MoveSkpRoot(SkpDocument& document, const cgmath::Vector3<double>& offset);

}  // namespace openskp
