// What the bridge reads of the open document to tell whether a call changed anything.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/DrawingElement.h"

namespace application {
class DocumentSession;
}

namespace app::detail {

struct SessionSnapshot {
  uint64_t model_serial = 0;
  uint64_t model_revision = 0;
  uint64_t selection_fingerprint = 0;
  std::vector<model::DrawingElement> selection;
};

// Zeros and no selection while no document can be read.
[[nodiscard]] SessionSnapshot TakeSessionSnapshot(application::DocumentSession& session);
// The count, then each element's id hashed with FNV-1a and folded in: equal fingerprints and equal lists mean an
// unchanged selection.
[[nodiscard]] uint64_t SelectionFingerprint(std::span<const model::DrawingElement> selection);

}  // namespace app::detail
