// A file imported as a component is placed under the pointer, so contents it holds beyond the coordinate range (a
// site in survey coordinates) are moved into the range by a whole offset first, by the rule the mesh import follows.
#pragma once

#include <optional>
#include <string>

#include "assembly/detail/SkpDocument.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"

namespace openskp {

// The box, in metres, of everything the root places: its vertices, texts and dimensions and, through every level of
// placements, the placements' origins and the contents of the definitions they place.
[[nodiscard]] cgmath::BBox3<double> SkpRootBox(const SkpDocument& document);

// The whole offset, in metres, that interchange::OffsetIntoRange gives that box. None when the box lies in the range,
// or spans more than the range holds.
[[nodiscard]] std::optional<cgmath::Vector3<double>> SkpRootOffset(const SkpDocument& document);

// The refusal of contents too wide to be moved into the coordinate range as a whole: "its contents are 201 km wide
// along x, too wide to be moved into the supported coordinate range of ±1e5 m". None for a box that fits the range's
// width on every axis, or is empty or not finite.
[[nodiscard]] std::optional<std::string> TooWideToMoveMessage(const cgmath::BBox3<double>& box);

// Moves every position the root holds by minus `offset` (metres): its vertices, its instances' translations, the
// points of its texts and dimensions and its section planes; its faces' texture placements follow, so that each
// point of a face shows what it showed. The definitions' contents stay as they are: the root's instances place them.
void MoveSkpRoot(SkpDocument& document, const cgmath::Vector3<double>& offset);

}  // namespace openskp
