// What a snapshot captures.
#pragma once

#include <cstdint>

namespace app {

// Viewport renders the model view without the interface; Window the complete composited window.
enum class SnapshotKind : uint8_t { kViewport = 0, kWindow = 1 };

}  // namespace app
