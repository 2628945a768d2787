// Turning a face over inside an open writer.
#include "operations/detail/TransformFaceReversal.h"

#include <algorithm>
#include <vector>

#include "core/detail/MutationWriter.h"

namespace model::detail {

// Turns a face over by reversing the order of edge uses in its loops and flipping each use's
// direction, so a loop a-b-c becomes a-c-b.
void ReverseFaceLoops(MutationWriter& writer, EntityId face) {
  const auto loops = writer.Read(face).payload.Get<FaceRecord>().loops;
  for (const EntityId loop_id : loops) {
    auto& loop = writer.Edit(loop_id).payload.Get<LoopRecord>();
    std::ranges::reverse(loop.edge_uses);
    // Copied so the walk does not depend on `loop` while other records are opened.
    const auto uses = loop.edge_uses;
    for (const EntityId use : uses) {
      auto& record = writer.Edit(use).payload.Get<EdgeUseRecord>();
      record.reversed = !record.reversed;
    }
  }
}

}  // namespace model::detail
