// Hiding and showing elements on the user's behalf, and the hides remembered for "Unhide Last".
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "application/document/DocumentError.h"
#include "application/edits/HideRecord.h"
#include "model/DrawingElement.h"
#include "model/InstancePath.h"
#include "tools/EditContext.h"

namespace model {
class Model;
}  // namespace model

namespace application {

// What one hide or unhide changes.
struct VisibilityTarget {
  std::vector<model::DrawingElement> elements;
  bool hidden = true;
  // Where the elements live.
  model::InstancePath context;
};

enum class UnhideKind : uint32_t {
  kSelected = 0,
  kLast = 1,
  kAll = 2,
};

// The selected elements, to be hidden in the active context; a selection elsewhere fails with "Invalid selection".
std::expected<VisibilityTarget, document::DocumentError> HideSelectionTarget(const tools::EditContext& context);

// The element a path ends in (its leaf, else its last container), in the context of the path's parent, which need
// not be the active one. An invalid or root path, or one ending in no drawing element, fails.
std::expected<VisibilityTarget, document::DocumentError> SetHiddenTarget(const model::Model& model,
                                                                         const model::InstancePath& element,
                                                                         bool hidden);

// FindUnhideElements to be shown in the active context; for the selected elements the selection is checked first.
std::expected<VisibilityTarget, document::DocumentError> UnhideTarget(const model::Model& model,
                                                                      const tools::EditContext& context,
                                                                      std::span<const HideRecord> records,
                                                                      UnhideKind kind);

// The elements an unhide of this kind would consider, hidden or not: the selection; the newest hide record of the
// active context that is still applied and still has a hidden element here; or everything in the active context.
std::vector<model::DrawingElement> FindUnhideElements(const model::Model& model, const tools::EditContext& context,
                                                      std::span<const HideRecord> records, UnhideKind kind);

// Leaves out, keeping the order of the rest, the elements that are gone or already in the wanted state.
void DropUnchangedVisibility(VisibilityTarget& target);

// One "Hide" or "Unhide" operation over the target's elements; a hide that changed something is remembered in
// `records`, which never grows beyond kMaxHideRecords.
std::expected<void, document::DocumentError> ApplyVisibility(model::Model& model, std::vector<HideRecord>& records,
                                                             const VisibilityTarget& target);

}  // namespace application
