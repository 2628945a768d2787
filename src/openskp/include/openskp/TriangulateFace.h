// Triangles of one face given as cycles of vertex ids, outer boundary first, then its holes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace openskp {

// Three ids per triangle. One cycle of three or four ids is split directly; anything else is projected onto the
// face's plane, its holes bridged into the boundary and the ring clipped ear by ear. Faces whose holes overlap are
// clipped as their boundary alone, less the triangles centred in a hole. An id without a position gives no
// triangles, except in the direct cases.
std::vector<int64_t> triangulate_face(const std::map<int64_t, std::array<double, 3>>& positions,
                                      const std::vector<std::vector<int64_t>>& cycles,
                                      const std::array<double, 3>& normal);

}  // namespace openskp
