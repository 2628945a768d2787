// Placement lists of groups and component instances.
#include "records/detail/Transforms.h"

#include <algorithm>
#include <cstddef>

namespace openskp {
namespace {

// Applies and composes placements held as flat lists: a 3x3 matrix row by row at 0 to 8, a
// translation at 9 to 11 and an optional scale at 12. normalize_transform folds the scale into the
// other twelve values, after which points and compositions can ignore it. An empty list acts as
// the identity. The determinant and normal functions read only the matrix and leave the scale out.
constexpr size_t kStoredSize = 13;
constexpr size_t kScale = 12;

// Exactly 13 values: missing ones are 0, and a list that had no scale gets 1.
TransformList Widen(const TransformList& list) {
  TransformList wide(kStoredSize, 0.0);
  std::copy_n(list.begin(), std::min(list.size(), kStoredSize), wide.begin());
  if (list.size() < kStoredSize) wide[kScale] = 1.0;
  return wide;
}

double At(const TransformList& m, size_t row, size_t column) {
  return m[3 * row + column];
}

}  // namespace

TransformList normalize_transform(const TransformList& list) {
  // Without a thirteenth value there is no scale to fold in.
  if (list.size() < kStoredSize || list[kScale] == 1.0) return list;
  TransformList normal(list.begin(), list.begin() + kStoredSize);
  // The translation is scaled as well: scale 2 turns an offset of 5 into 10.
  for (size_t i = 0; i < kScale; ++i) normal[i] *= list[kScale];
  normal[kScale] = 1.0;
  return normal;
}

std::array<double, 3> apply_transform(const TransformList& list, const std::array<double, 3>& point) {
  if (list.size() < 12) return point;
  const TransformList m = normalize_transform(list);
  std::array<double, 3> mapped{};
  for (size_t row = 0; row < 3; ++row) {
    mapped[row] = At(m, row, 0) * point[0] + At(m, row, 1) * point[1] + At(m, row, 2) * point[2] + m[9 + row];
  }
  return mapped;
}

// The result applies `local` first, then `parent`. If one side is empty the other is returned,
// normalized only when it has exactly 13 values.
TransformList compose_transforms(const TransformList& parent, const TransformList& local) {
  if (parent.empty()) return local.size() == kStoredSize ? normalize_transform(local) : local;
  if (local.empty()) return parent.size() == kStoredSize ? normalize_transform(parent) : parent;
  const TransformList a = normalize_transform(Widen(parent));
  const TransformList b = normalize_transform(Widen(local));
  TransformList result(kStoredSize, 0.0);
  for (size_t row = 0; row < 3; ++row) {
    for (size_t column = 0; column < 3; ++column) {
      result[3 * row + column] =
          At(a, row, 0) * At(b, 0, column) + At(a, row, 1) * At(b, 1, column) + At(a, row, 2) * At(b, 2, column);
    }
    // The parent's matrix acts on the local offset before its own is added: doubling with offset
    // 10 over a local offset of 3 gives 16.
    result[9 + row] = At(a, row, 0) * b[9] + At(a, row, 1) * b[10] + At(a, row, 2) * b[11] + a[9 + row];
  }
  result[kScale] = 1.0;
  return result;
}

double transform_determinant(const TransformList& m) {
  if (m.size() <= 8) return 1.0;
  return At(m, 0, 0) * (At(m, 1, 1) * At(m, 2, 2) - At(m, 1, 2) * At(m, 2, 1)) -
         At(m, 0, 1) * (At(m, 1, 0) * At(m, 2, 2) - At(m, 1, 2) * At(m, 2, 0)) +
         At(m, 0, 2) * (At(m, 1, 0) * At(m, 2, 1) - At(m, 1, 1) * At(m, 2, 0));
}

// Uses cofactors, the inverse transpose without its division, so normals stay perpendicular under
// uneven scaling. Stretching x by 2 takes (1, 1, 0) to (1, 2, 0). The result is not unit length.
std::array<double, 3> transform_normal(const TransformList& m, const std::array<double, 3>& n) {
  if (m.size() <= 8) return n;
  const double d = transform_determinant(m);
  std::array<double, 3> result{};
  // A flattening matrix has no inverse, so the normal is mapped like a direction.
  if (d == 0.0) {
    for (size_t row = 0; row < 3; ++row)
      result[row] = At(m, row, 0) * n[0] + At(m, row, 1) * n[1] + At(m, row, 2) * n[2];
    return result;
  }
  // The cofactor of (r, c) is the minor of the other two rows and columns taken cyclically, which carries its sign.
  const auto cofactor = [&m](size_t r, size_t c) {
    const size_t r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
    return At(m, r1, c1) * At(m, r2, c2) - At(m, r1, c2) * At(m, r2, c1);
  };
  // Mirroring x makes the cofactors 1, -1, -1; the negative sign restores -1, 1, 1, so a normal
  // along y keeps its direction.
  const double sign = d > 0 ? 1.0 : -1.0;
  for (size_t row = 0; row < 3; ++row) {
    result[row] = sign * (cofactor(row, 0) * n[0] + cofactor(row, 1) * n[1] + cofactor(row, 2) * n[2]);
  }
  return result;
}

}  // namespace openskp
