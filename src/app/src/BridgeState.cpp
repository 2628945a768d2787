// Reading the open document's serial, revision and selection, and fingerprinting the selection.
#include "detail/BridgeState.h"

#include "application/session/DocumentSession.h"
#include "model/Model.h"
#include "tools/Selection.h"

namespace app::detail {

// Condenses the session's state into values that can be compared before and after an action. The
// fingerprint hashes the eight bytes of each element id with FNV-1a, lowest byte first, then folds
// the hashes together in selection order, so reordering the same elements normally changes it too.
uint64_t SelectionFingerprint(std::span<const model::DrawingElement> selection) {
  constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
  constexpr uint64_t kPrime = 1099511628211ull;
  // Starting from the count makes an empty selection's fingerprint 0.
  uint64_t fingerprint = selection.size();
  for (const model::DrawingElement& element : selection) {
    const uint64_t id = element.GetId().GetValue();
    uint64_t hash = kOffsetBasis;
    for (int byte = 0; byte < 8; ++byte) {
      hash ^= (id >> (8 * byte)) & 0xFFu;
      hash *= kPrime;
    }
    fingerprint = (fingerprint * kPrime) ^ hash;
  }
  return fingerprint;
}

SessionSnapshot TakeSessionSnapshot(application::DocumentSession& session) {
  // Without a document the model is not touched and the caller gets a default snapshot.
  if (!session.IsDocumentAvailable()) return {};
  const model::Model& model = session.GetModel();
  const std::vector<model::DrawingElement>& selection = session.GetSelection().GetElements();
  return {.model_serial = model.GetSerial(),
          .model_revision = model.GetRevision(),
          .selection_fingerprint = SelectionFingerprint(selection),
          .selection = selection};
}

}  // namespace app::detail
