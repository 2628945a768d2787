// The tools the session names by kind, and why a tool gesture is cancelled.
#pragma once

#include <cstdint>

namespace application {

// A registered tool's kind; plugin tools take kinds from 1000 on.
enum class ToolKind : int32_t {
  kNone = 0,
  kSelect = 3,
  kPaste = 15,
  kPaint = 17,
  kChangeAxes = 22,
  kPickMaterial = 23,
  kSun = 37,
};

enum class CancelReason : uint32_t {
  kEscape = 0,
  kReselected = 1,
  kFocusLost = 2,
  kHistory = 3,
};

}  // namespace application
