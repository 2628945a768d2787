// Promise rejections nobody handled, recorded per engine.
#pragma once

#include <js/Promise.h>
#include <jsapi.h>

namespace scripting::detail {

// The context's promise rejection tracker.
void TrackRejection(JSContext* context, bool muted_errors, JS::HandleObject promise,
                    JS::PromiseRejectionHandlingState state, void* data);

}  // namespace scripting::detail
