// Containers by position, counted with the context's container cursor.
#include "detail/ContainerPosition.h"

namespace application::detail {

// Positions count from zero over containers only. With two containers, position 1 gives the second
// and position 2 gives nothing.
std::optional<model::DrawingElement> ContainerAt(const model::InstancePath& path, uint64_t position) {
  model::ElementCursor cursor = path.GetEntities().GetContainers();
  for (uint64_t skipped = 0; skipped < position && !cursor.AtEnd(); ++skipped) cursor.Next();
  if (cursor.AtEnd()) return std::nullopt;
  return cursor.Current();
}

// The inverse of ContainerAt, as both walk the same cursor. A position holds only while the
// context's containers stay unchanged.
std::optional<uint64_t> PositionOfContainer(const model::InstancePath& path, const model::DrawingElement& container) {
  uint64_t position = 0;
  for (model::ElementCursor cursor = path.GetEntities().GetContainers(); !cursor.AtEnd(); cursor.Next(), ++position) {
    if (cursor.Current() == container) return position;
  }
  return std::nullopt;
}

}  // namespace application::detail
