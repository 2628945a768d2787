// Checking that a mesh's triangles close around solids with every face turned outward.
#include "detail/ClosedSurface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "detail/FloatPositionHash.h"

namespace render::detail {

namespace {

using Corner = std::array<double, 3>;

Corner CornerOf(const drawing::MeshVertex& vertex, const Corner& origin) {
  return {double{vertex.position[0]} - origin[0], double{vertex.position[1]} - origin[1],
          double{vertex.position[2]} - origin[2]};
}

Corner Cross(const Corner& a, const Corner& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Corner Minus(const Corner& a, const Corner& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double Dot(const Corner& a, const Corner& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double NormL1(const Corner& a) {
  return std::abs(a[0]) + std::abs(a[1]) + std::abs(a[2]);
}

// The area vectors of a closed surface sum to zero; most open meshes fail this without any matching.
bool AreaVectorsCancel(std::span<const drawing::MeshVertex> vertices, std::span<const uint32_t> indices,
                       const Corner& origin) {
  Corner sum{};
  double total = 0.0;
  for (size_t i = 0; i < indices.size(); i += 3) {
    const Corner a = CornerOf(vertices[indices[i]], origin);
    const Corner area = Cross(Minus(CornerOf(vertices[indices[i + 1]], origin), a),
                              Minus(CornerOf(vertices[indices[i + 2]], origin), a));
    for (int k = 0; k < 3; ++k) sum[k] += area[k];
    total += NormL1(area);
  }
  // Far above the rounding of sums whose terms are exact products of single-precision differences.
  return total > 0.0 && NormL1(sum) <= 1e-9 * total;
}

class Shells {
 public:
  explicit Shells(size_t corner_count) : parent_(corner_count) { std::iota(parent_.begin(), parent_.end(), 0u); }

  uint32_t Root(uint32_t corner) {
    while (parent_[corner] != corner) corner = parent_[corner] = parent_[parent_[corner]];
    return corner;
  }
  void Join(uint32_t a, uint32_t b) { parent_[Root(a)] = Root(b); }

 private:
  std::vector<uint32_t> parent_;
};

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
  Shells shells(first_vertex.size());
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
    volume[shell] += Dot(a, Cross(b, c));
    area[shell] += std::sqrt(Dot(Cross(Minus(b, a), Minus(c, a)), Cross(Minus(b, a), Minus(c, a))));
  }
  // A flat shell, such as a face doubled back to back, encloses nothing and shows either side.
  for (size_t shell = 0; shell < volume.size(); ++shell) {
    if (area[shell] > 0.0 && !(volume[shell] > 1e-6 * area[shell] * std::sqrt(area[shell]))) return false;
  }
  return true;
}

}  // namespace render::detail
