// The message of a drawing tool's shape that could not be made.
#include "tools/ShapeFault.h"

#include "model/ValueChecks.h"

namespace tools {

std::string ShapeFaultMessage(ShapeFault fault) {
  if (fault == ShapeFault::kDegenerate) return {};
  return model::CoordinateRangeMessage("The shape's points") + ".";
}

}  // namespace tools
