// A seam for tests of what callers do with a buffer the device refuses: the device then refuses the buffers a hook
// picks as it refuses one it has no memory for.
#pragma once

#include <functional>

#include "gfx/ResourceDescs.h"

namespace gfx {

// Answers true for a buffer to refuse. Empty: the device refuses only what it cannot make.
using BufferRefusalHook = std::function<bool(const BufferDesc& desc)>;
// Set and called on the device's thread; it outlives the device.
void SetBufferRefusalHook(BufferRefusalHook hook);

}  // namespace gfx
