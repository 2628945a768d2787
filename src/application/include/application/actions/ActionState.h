// The state the action handlers keep across actions, and the context each handler call receives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/actions/SessionAction.h"
#include "application/document/DocumentError.h"
#include "application/document/TaskHost.h"
#include "application/materials/PaintSettings.h"
#include "application/session/EditHost.h"
#include "application/session/InputOutcome.h"
#include "model/DrawingElement.h"
#include "model/Id.h"
#include "tools/ToolKind.h"

namespace application {

struct OpenDocumentState;

struct ActionContext {
  OpenDocumentState& document;
  InputOutcome& outcome;
  tools::ToolKind current_tool = tools::ToolKind::kNone;
};

// Synchronises the scene after an edit; the synchronisation's failure (code 3) wins over the edit's own result. With
// `record_change` a successful edit marks the outcome changed, even when the synchronisation failed.
document::TaskResult RunEdit(EditHost& host, InputOutcome& outcome, document::TaskResult edit_result,
                             bool record_change);

// Names the last soften edit that may be amended: the model, its revision right after that edit, and the
// elements it worked on in selection order.
struct SoftenKey {
  uint64_t serial = 0;
  uint64_t revision = 0;
  std::vector<model::DrawingElement> elements;
};

// Names the last colour or finish edit of a material slider drag: the material, and the model and its revision
// right after that edit.
struct MaterialEditKey {
  model::EntityId material;
  uint64_t revision = 0;
  uint64_t serial = 0;
  friend bool operator==(const MaterialEditKey&, const MaterialEditKey&) = default;
};

// Lives as long as the session: documents come and go under it.
class ActionState {
 public:
  bool HasClipboard() const { return clipboard.has_value(); }
  void ClearComponentRequest() { pending_component_name.reset(); }
  // At shut-down: the clipboard, the component proposal and the paint material go; the paint colour stays.
  void Reset();

  // Carries out an action whose arm is a handler. Actions whose handlers this build lacks fail with code 4 "This
  // action is not available in this build."; a session-only action is a program error (code 0).
  document::TaskResult Apply(const SessionAction& action, ActionContext& context, EditHost& host);

  PaintSettings paint;
  std::optional<ClipboardEntry> clipboard;
  std::optional<std::string> pending_component_name;
  // Repeated soften edits on one selection amend one history step.
  std::optional<SoftenKey> soften_key;
  // A material's colour or finish drag amends one history step.
  std::optional<MaterialEditKey> color_key;
  std::optional<MaterialEditKey> finish_key;
};

}  // namespace application
