// Writing a mesh part's vertices and triangles into a scene mesh's float and index arrays, in the scene's Y-up
// metre frame, as both scene builders store them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "conversion/detail/Inches.h"
#include "openskp/MaterialMeshes.h"

namespace openskp {

// The part's vertices, each position (file axes, inches) carried by `place` and turned Y-up in metres; `orient`
// gives each vertex's normal, already Y-up, from its summed face normals.
template <typename Mesh, typename Place, typename Orient>
void store_vertices(Mesh& mesh, const MeshPart& part, const Place& place, const Orient& orient) {
  const size_t count = part.positions.size();
  mesh.positions.resize(3 * count);
  mesh.normals.resize(3 * count);
  mesh.texcoords.resize(2 * count);
  for (size_t i = 0; i < count; ++i) {
    const std::array<double, 3> p = place(part.positions[i]);
    mesh.positions[3 * i] = static_cast<float>(p[0] * kMetresPerInch);
    mesh.positions[3 * i + 1] = static_cast<float>(p[2] * kMetresPerInch);
    mesh.positions[3 * i + 2] = static_cast<float>(p[1] * -kMetresPerInch);
    mesh.texcoords[2 * i] = part.texcoords[i][0];
    mesh.texcoords[2 * i + 1] = part.texcoords[i][1];
    const std::array<float, 3> n = orient(part.normal_sums[i]);
    mesh.normals[3 * i] = n[0];
    mesh.normals[3 * i + 1] = n[1];
    mesh.normals[3 * i + 2] = n[2];
  }
}

// The part's triangles, wound the other way round when the placement mirrors them.
inline void store_triangles(std::vector<uint32_t>& indices, const MeshPart& part, bool mirrored) {
  indices.reserve(indices.size() + part.triangles.size() * 3);
  for (const auto& [a, b, c] : part.triangles) {
    indices.insert(indices.end(), {static_cast<uint32_t>(a), static_cast<uint32_t>(mirrored ? c : b),
                                   static_cast<uint32_t>(mirrored ? b : c)});
  }
}

}  // namespace openskp
