// What the session's state allows right now, and the access level every session operation asks for.
#pragma once

#include <cstdint>
#include <expected>

#include "application/document/DocumentError.h"
#include "application/session/AccessLevel.h"

namespace application {

// The facts the availability is derived from.
struct SessionFacts {
  bool initialized = false;
  bool task_running = false;
  bool scene_sync_running = false;
  // A document load or an import runs.
  bool loading = false;
  bool document_open = false;
  // A rebuild started and no scene has been presented since.
  bool scene_stale = false;
};

struct SessionAvailability {
  bool initialized = false;
  // Initialized, and neither a task nor a scene synchronisation runs.
  bool idle = false;
  // Idle and nothing loads.
  bool ready = false;
  bool document_available = false;
  // A document is available and its scene is in step with the model.
  bool editable = false;
  friend bool operator==(const SessionAvailability&, const SessionAvailability&) = default;
};

SessionAvailability DeriveAvailability(const SessionFacts& facts);

// Code 1 "Session is not initialized" before start-up (except for kNone), code 2 "Document is unavailable" when the
// level's flag is not set.
std::expected<void, document::DocumentError> CheckAccess(AccessLevel level, const SessionAvailability& availability);

}  // namespace application
