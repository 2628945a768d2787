// The error a tool event or a manager operation returns instead of throwing.
#pragma once

#include <cstdint>
#include <string>

#include "model/ModelError.h"
#include "viewport/ViewportError.h"

namespace tools {

struct ToolError {
  // A kind of zero, or a tool falling back to itself.
  static constexpr int32_t kInvalidArgument = 0;
  static constexpr int32_t kAlreadyRegistered = 1;
  static constexpr int32_t kMissingTool = 2;
  static constexpr int32_t kNotRegistered = 3;
  static constexpr int32_t kNoTemporaryTool = 4;
  // A failed pick, pick ray or zoom; the message is the viewport's.
  static constexpr int32_t kViewport = 5;
  // A failed model query or edit.
  static constexpr int32_t kModel = 6;

  friend bool operator==(const ToolError&, const ToolError&) = default;

  int32_t code = kInvalidArgument;
  // Shown to the user unchanged.
  std::string message;
};

// Code 6 with the model error's message; its code and id lists are not carried over.
ToolError ToolErrorFromModelError(const model::ModelError& error);
// Code 5 with the viewport error's message.
ToolError ToolErrorFromViewportError(const viewport::ViewportError& error);

}  // namespace tools
