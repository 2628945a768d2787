// Checking 3D text height and depth, and outlining the text's glyph polygons.
#include "detail/Text3dLettering.h"

#include <cmath>

#include "foundation/fonts/FontResolution.h"

namespace application::detail {

// Holds the limits and the glyph outlining shared by the build and the preview, so both accept the
// same settings; the finite tests also turn away NaN and infinity.
bool IsValidHeight(double height) {
  return std::isfinite(height) && height > 0;
}
bool IsValidDepth(double depth) {
  return std::isfinite(depth) && depth >= 0;
}

std::expected<std::vector<fonts::TextPolygon>, document::DocumentError> LetteringPolygons(
    const Text3dParameters& parameters) {
  // The third argument scales with the height, for example 0.25 at height 100.
  auto polygons =
      fonts::BuildTextPolygonsForFont(parameters.text, parameters.height, 0.0025 * parameters.height, parameters.font);
  if (!polygons) return std::unexpected(document::DocumentError{document::DocumentError::kFailed, polygons.error()});
  return std::move(*polygons);
}

}  // namespace application::detail
