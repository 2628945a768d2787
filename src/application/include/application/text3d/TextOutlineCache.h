// The last lettering outline the dialog preview built, so that glyphs are not outlined again every frame.
#pragma once

#include <optional>
#include <vector>

#include "application/text3d/DialogPreview.h"
#include "application/text3d/Text3dParameters.h"
#include "foundation/cgmath/Point.h"

namespace application {

class TextOutlineCache {
 public:
  // The outline's segment pairs in the text frame, built again only when the parameters differ from the last
  // call's; null when that build failed, which is not retried until they change.
  const std::vector<cgmath::Point3<double>>* Get(const Text3dPreview& preview);

 private:
  std::optional<Text3dParameters> key_;
  std::optional<std::vector<cgmath::Point3<double>>> outline_;
};

}  // namespace application
