// Splitting the triangles of a face along their sides at the loop vertices the triangulation left out.
#include "scene/detail/CornerEveryVertex.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace drawing::detail {
namespace {

using Point3d = cgmath::Point3<double>;

// Puts the smaller index in the high half, so both directions of a side share one key: (5, 2) and
// (2, 5) both give 2 << 32 | 5.
uint64_t SideKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}

// Edits the caller's index list in place and keeps beside it which triangles hold each side. The
// two must change together, so a triangle's corners are rewritten only between Forget and Note.
class TriangleSides {
 public:
  explicit TriangleSides(std::vector<uint32_t>& indices) : indices_(indices) {
    for (size_t t = 0; t * 3 < indices_.size(); ++t) Note(t);
  }

  // Replaces the triangle with side a-b by the fan from its opposite corner over `between`, which runs from a to b.
  void Split(uint32_t a, uint32_t b, std::vector<uint32_t> between) {
    const auto found = sides_.find(SideKey(a, b));
    if (found == sides_.end() || found->second.empty()) return;
    const size_t t = found->second.front();
    const std::array<uint32_t, 3> corners{indices_[3 * t], indices_[3 * t + 1], indices_[3 * t + 2]};
    size_t start = 0;
    while (start < 3 && !(IsSide(corners[start], corners[(start + 1) % 3], a, b))) ++start;
    if (start == 3) return;
    const uint32_t from = corners[start];
    const uint32_t apex = corners[(start + 2) % 3];
    // The fan follows the triangle's own winding, so a triangle that runs from b to a takes the
    // points reversed. Splitting (0, 2, 3) on side 0-2 over {1} gives (0, 1, 3) and (1, 2, 3).
    if (from != a) std::ranges::reverse(between);
    between.push_back(corners[(start + 1) % 3]);
    // Forget finds the sides by reading the corners, so it has to run before they are overwritten.
    Forget(t);
    uint32_t previous = from;
    for (size_t k = 0; k < between.size(); ++k) {
      // The first piece reuses slot t and the others go at the end, so triangle numbers stored for
      // other sides stay valid.
      const size_t triangle = k == 0 ? t : indices_.size() / 3;
      if (k != 0) indices_.resize(indices_.size() + 3);
      indices_[3 * triangle] = previous;
      indices_[3 * triangle + 1] = between[k];
      indices_[3 * triangle + 2] = apex;
      Note(triangle);
      previous = between[k];
    }
  }

 private:
  static bool IsSide(uint32_t u, uint32_t v, uint32_t a, uint32_t b) {
    return (u == a && v == b) || (u == b && v == a);
  }

  void Note(size_t t) {
    for (size_t k = 0; k < 3; ++k) sides_[SideKey(indices_[3 * t + k], indices_[3 * t + (k + 1) % 3])].push_back(t);
  }
  void Forget(size_t t) {
    for (size_t k = 0; k < 3; ++k) std::erase(sides_[SideKey(indices_[3 * t + k], indices_[3 * t + (k + 1) % 3])], t);
  }

  std::vector<uint32_t>& indices_;
  std::unordered_map<uint64_t, std::vector<size_t>> sides_;
};

}  // namespace

// Expects the loops' vertices one after another in face.vertices, in the order of loop_sizes.
void CornerEveryLoopVertex(std::span<const size_t> loop_sizes, TriangulatedFace& face) {
  // Triangles over n points with h holes, no point added, number n + 2h - 2 exactly when they use every point.
  if (face.indices.size() / 3 + 2 == face.vertices.size() + 2 * (loop_sizes.size() - 1)) return;
  std::vector<bool> used(face.vertices.size(), false);
  for (const uint32_t index : face.indices) used[index] = true;
  TriangleSides sides(face.indices);
  size_t first = 0;
  for (const size_t size : loop_sizes) {
    std::vector<uint32_t> kept;
    for (size_t k = 0; k < size; ++k) {
      if (used[first + k]) kept.push_back(static_cast<uint32_t>(first + k));
    }
    // Pairs each kept vertex with the next, wrapping at the end: with 0, 2 and 3 kept of four,
    // only the pair 0, 2 has a vertex between.
    for (size_t j = 0; kept.size() >= 3 && j < kept.size(); ++j) {
      const uint32_t a = kept[j];
      const uint32_t b = kept[(j + 1) % kept.size()];
      std::vector<uint32_t> between;
      Point3d last = face.vertices[a];
      for (size_t k = (a - first + 1) % size; first + k != b; k = (k + 1) % size) {
        const Point3d& point = face.vertices[first + k];
        // A point equal to the one before it or to b would make a side of no length, so it is left
        // out.
        if (point == last || point == face.vertices[b]) continue;
        between.push_back(static_cast<uint32_t>(first + k));
        last = point;
      }
      if (!between.empty()) sides.Split(a, b, std::move(between));
    }
    first += size;
  }
}

}  // namespace drawing::detail
