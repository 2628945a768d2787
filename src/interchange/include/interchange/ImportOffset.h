// Contents imported from files in projected coordinates (survey positions hundreds of kilometres from the origin, as
// site and GIS tools export them) lie beyond the supported coordinate range although their extent fits it; an
// import places them under the pointer anyway, so it moves them by a whole offset into the range first.
#pragma once

#include <optional>
#include <string>

#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"

namespace interchange {

// The whole offset, in metres, to subtract from contents with these bounds: per axis 0 when the axis lies within the
// range, else the axis's middle rounded to a whole metre. None when the bounds lie within the range already, are
// empty or not finite, or span more than the range holds (such contents are refused as they stand).
[[nodiscard]] std::optional<cgmath::Vector3<double>> OffsetIntoRange(const cgmath::BBox3<double>& bounds);

// "The contents lay beyond the supported coordinate range of ±1e5 m and were moved by (-500000 m, -5000000 m, 0 m)."
[[nodiscard]] std::string OffsetMessage(const cgmath::Vector3<double>& offset);

}  // namespace interchange
