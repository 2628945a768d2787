// Which model is open, as the origins of the plugins' deferred work record it.
#pragma once

#include <cstdint>

#include "application/session/DocumentSession.h"
#include "model/Model.h"

namespace extensions::detail {

// 0 while no document is open.
inline uint64_t OpenModelSerial(application::DocumentSession& session) {
  return session.IsDocumentAvailable() ? session.GetModel().GetSerial() : 0;
}

}  // namespace extensions::detail
