// The file's lengths are inches; the model's are metres.
#pragma once

#include "foundation/cgmath/Point.h"
#include "records/detail/RawGeometry.h"

namespace openskp {

inline constexpr double kMetresPerInch = 0.0254;

// A position of the file where the model puts it.
inline cgmath::Point3<double> Metres(const Vec3& inches) {
  return {inches[0] * kMetresPerInch, inches[1] * kMetresPerInch, inches[2] * kMetresPerInch};
}

}  // namespace openskp
