// The file's lengths are inches; the model's are metres.
#pragma once

namespace openskp {

inline constexpr double kMetresPerInch = 0.0254;

}  // namespace openskp
