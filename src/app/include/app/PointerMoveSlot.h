// Pointer moves coalesced to one per frame: the latest position with the movement of all of them.
#pragma once

#include <optional>

#include "platform/WindowEvent.h"

namespace app {

class PointerMoveSlot {
 public:
  // Keeps the move; one already kept is replaced, its movement added to the new one's.
  void StoreMove(const platform::WindowEvent& event);
  // The kept move, leaving the slot empty.
  [[nodiscard]] std::optional<platform::WindowEvent> TakeMove();

 private:
  std::optional<platform::WindowEvent> move_;
};

}  // namespace app
