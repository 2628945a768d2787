// The offset of a linear dimension made perpendicular to the measured segment.
#pragma once

#include "foundation/cgmath/Point.h"

namespace model::detail {

// The offset minus its component along end - start, projected until that component is at most 1e-9 long (or 1e-9 of
// a longer offset), so that projecting the result again keeps it bit for bit. Unchanged when that holds already,
// when the two points coincide or are too far apart for their squared distance to be finite, and in the rare cases
// where the perpendicular offset would not be finite.
[[nodiscard]] cgmath::Vector3<double> PerpendicularOffset(const cgmath::Point3<double>& start,
                                                          const cgmath::Point3<double>& end,
                                                          const cgmath::Vector3<double>& offset);

}  // namespace model::detail
