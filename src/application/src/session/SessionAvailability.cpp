// Deriving what the session's state allows now, and checking each operation's access level.
#include "application/session/SessionAvailability.h"

#include "application/actions/SessionAction.h"

namespace application {

// Each flag builds on the one before, so editable implies document_available, then ready, idle and
// initialized. For example, an initialized session with a document open and a load in progress is
// idle, but not ready, and so neither document_available nor editable.
SessionAvailability DeriveAvailability(const SessionFacts& facts) {
  SessionAvailability availability;
  availability.initialized = facts.initialized;
  availability.idle = facts.initialized && !facts.task_running && !facts.scene_sync_running;
  availability.ready = availability.idle && !facts.loading;
  availability.document_available = availability.ready && facts.document_open;
  availability.editable = availability.document_available && !facts.scene_stale;
  return availability;
}

// kNone passes even before initialization; every other level first needs an initialized session.
std::expected<void, document::DocumentError> CheckAccess(AccessLevel level, const SessionAvailability& availability) {
  if (level == AccessLevel::kNone) return {};
  if (!availability.initialized) {
    return std::unexpected(
        document::DocumentError{document::DocumentError::kNotInitialized, "Session is not initialized"});
  }
  bool allowed = true;
  switch (level) {
    case AccessLevel::kDocument:
      allowed = availability.document_available;
      break;
    case AccessLevel::kIdle:
      allowed = availability.idle;
      break;
    case AccessLevel::kReady:
      allowed = availability.ready;
      break;
    case AccessLevel::kEdit:
      allowed = availability.editable;
      break;
    // Levels without a case, such as kInitialized, need nothing beyond the check above, so allowed
    // stays true.
    default:
      break;
  }
  if (!allowed)
    return std::unexpected(document::DocumentError{document::DocumentError::kUnavailable, "Document is unavailable"});
  return {};
}

// Decided by type at compile time. An action type not named here needs edit access, so a new one
// starts with the strictest level.
AccessLevel GetAccessLevel(const SessionAction& action) {
  return std::visit(
      []<typename Action>(const Action&) {
        if constexpr (std::is_same_v<Action, NewDocumentAction> || std::is_same_v<Action, OpenSampleAction>) {
          return AccessLevel::kReady;
        } else if constexpr (std::is_same_v<Action, UndoAction> || std::is_same_v<Action, RedoAction>) {
          return AccessLevel::kDocument;
        } else if constexpr (std::is_same_v<Action, SetDialogPreviewAction> ||
                             std::is_same_v<Action, DismissContextMenuAction>) {
          return AccessLevel::kInitialized;
        } else if constexpr (std::is_same_v<Action, SelectToolAction>) {
          // Choosing a tool stays possible during a load, without a document or with a stale
          // scene, but not during a task or scene synchronisation.
          return AccessLevel::kIdle;
        } else {
          return AccessLevel::kEdit;
        }
      },
      action);
}

}  // namespace application
