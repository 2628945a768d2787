// Turning model and viewport errors into tool errors.
#include "tools/ToolError.h"

namespace tools {

ToolError ToolErrorFromModelError(const model::ModelError& error) {
  return {ToolError::kModel, error.message};
}

ToolError ToolErrorFromViewportError(const viewport::ViewportError& error) {
  return {ToolError::kViewport, error.message};
}

}  // namespace tools
