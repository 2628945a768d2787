// Checking that a mesh's triangles close around solids with every face turned outward.
#include "detail/ClosedSurface.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "detail/FloatPositionHash.h"
#include "foundation/cgmath/Point.h"
#include "foundation/geometry/DisjointSets.h"

namespace render::detail {

namespace {

// Positions as offsets from one corner, in double precision, so that sums of products stay exact enough.
using Corner = cgmath::Vector3<double>;

Corner CornerOf(const drawing::MeshVertex& vertex, const Corner& origin) {
  return Corner{double{vertex.position[0]}, double{vertex.position[1]}, double{vertex.position[2]}} - origin;
}

double NormL1(const Corner& a) {
  return std::abs(a.x) + std::abs(a.y) + std::abs(a.z);
}

// The area vectors of a closed surface sum to zero; most open meshes fail this without any matching.
bool AreaVectorsCancel(std::span<const drawing::MeshVertex> vertices, std::span<const uint32_t> indices,
                       const Corner& origin) {
  Corner sum{};
  double total = 0.0;
  for (size_t i = 0; i < indices.size(); i += 3) {
    const Corner a = CornerOf(vertices[indices[i]], origin);
    const Corner area =
        cgmath::Cross(CornerOf(vertices[indices[i + 1]], origin) - a, CornerOf(vertices[indices[i + 2]], origin) - a);
    sum += area;
    total += NormL1(area);
  }
  // Far above the rounding of sums whose terms are exact products of single-precision differences.
  return total > 0.0 && NormL1(sum) <= 1e-9 * total;
}

}  // namespace

bool IsClosedOutwardSurface(std::span<const drawing::MeshVertex> vertices, std::span<const uint32_t> indices) {
  // A tetrahedron, the smallest closed shell, has four triangles.
  if (indices.size() < 12 || indices.size() % 3 != 0) return false;
  if (std::ranges::any_of(indices, [&](uint32_t index) { return index >= vertices.size(); })) return false;
  const Corner origin = CornerOf(vertices[indices[0]], {});
  if (!AreaVectorsCancel(vertices, indices, origin)) return false;

  // Corners by exact position; faces repeat the vertices they share with different normals.
  std::unordered_map<FloatPosition, uint32_t, FloatPositionHash> corner_of;
  corner_of.reserve(indices.size() / 2);
  std::vector<uint32_t> corners(indices.size());
  std::vector<uint32_t> first_vertex;  // of each corner
  for (size_t i = 0; i < indices.size(); ++i) {
    const auto [entry, added] =
        corner_of.try_emplace(vertices[indices[i]].position, static_cast<uint32_t>(first_vertex.size()));
    if (added) first_vertex.push_back(indices[i]);
    corners[i] = entry->second;
  }

  // Every directed side once, and its reverse among them: the sorted lists of both directions are equal.
  std::vector<uint64_t> forward;
  std::vector<uint64_t> backward;
  forward.reserve(indices.size());
  backward.reserve(indices.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    const uint64_t from = corners[i];
    const uint64_t to = corners[i % 3 == 2 ? i - 2 : i + 1];
    forward.push_back(from << 32 | to);
    backward.push_back(to << 32 | from);
  }
  std::ranges::sort(forward);
  if (std::ranges::adjacent_find(forward) != forward.end()) return false;
  std::ranges::sort(backward);
  if (forward != backward) return false;

  // Each shell's signed volume, from the triangles' tetrahedra with the origin, and the area that scales it.
  geometry::DisjointSets shells(first_vertex.size());
  for (size_t i = 0; i < corners.size(); i += 3) {
    shells.Join(corners[i], corners[i + 1]);
    shells.Join(corners[i], corners[i + 2]);
  }
  std::vector<double> volume(first_vertex.size(), 0.0);
  std::vector<double> area(first_vertex.size(), 0.0);
  for (size_t i = 0; i < corners.size(); i += 3) {
    const Corner a = CornerOf(vertices[indices[i]], origin);
    const Corner b = CornerOf(vertices[indices[i + 1]], origin);
    const Corner c = CornerOf(vertices[indices[i + 2]], origin);
    const uint32_t shell = shells.Root(corners[i]);
    volume[shell] += cgmath::Dot(a, cgmath::Cross(b, c));
    area[shell] += cgmath::Length(cgmath::Cross(b - a, c - a));
  }
  // A flat shell, such as a face doubled back to back, encloses nothing and shows either side.
  for (size_t shell = 0; shell < volume.size(); ++shell) {
    if (area[shell] > 0.0 && !(volume[shell] > 1e-6 * area[shell] * std::sqrt(area[shell]))) return false;
  }
  return true;
}

}  // namespace render::detail
