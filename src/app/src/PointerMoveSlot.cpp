// The coalescing slot for pointer moves.
#include "app/PointerMoveSlot.h"

#include <utility>

namespace app {

// Merges waiting moves into one event with the newest position and summed deltas: dx 3, then 4, is
// taken as 7.
void PointerMoveSlot::StoreMove(const platform::WindowEvent& event) {
  platform::WindowEvent stored = event;
  if (move_) {
    stored.mouse_dx += move_->mouse_dx;
    stored.mouse_dy += move_->mouse_dy;
  }
  move_ = stored;
}

std::optional<platform::WindowEvent> PointerMoveSlot::TakeMove() {
  return std::exchange(move_, std::nullopt);
}

}  // namespace app
