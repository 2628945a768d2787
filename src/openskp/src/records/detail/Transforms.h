// Placement lists of groups and component instances: a 3x3 linear part by rows (0 to 8), a translation (9 to 11)
// and a scale w (12) that multiplies both; 16-value lists carry three more values that nothing reads.
#pragma once

#include <array>
#include <vector>

namespace openskp {

using TransformList = std::vector<double>;

// With a scale other than exactly 1 (NaN included), 13 values with the scale applied; otherwise an unchanged copy.
TransformList normalize_transform(const TransformList& list);
// The point mapped by the normalised list; a list of fewer than 12 values leaves it unchanged.
std::array<double, 3> apply_transform(const TransformList& list, const std::array<double, 3>& point);
// The local transform first, then the parent; 13 values unless one side is empty.
TransformList compose_transforms(const TransformList& parent, const TransformList& local);
// Of the linear part, without the scale; 1 for a list of 8 values or fewer.
double transform_determinant(const TransformList& list);
// The cofactor matrix applied to the normal, signed by the determinant; a singular linear part maps it directly.
std::array<double, 3> transform_normal(const TransformList& list, const std::array<double, 3>& normal);

}  // namespace openskp
