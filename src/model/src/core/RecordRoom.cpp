// Record room: chunks made ahead, their memory mapped in off the caller's thread, and given back when unused.
#include "model/RecordRoom.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"

namespace model {
namespace {

// A piece between stop checks: releasing the room waits for one at most.
constexpr size_t kPieceBytes = size_t{1} << 20;

// One thread, not the worker pool: the pages are mapped beside whatever the pool runs meanwhile, such as the
// paste itself, which then finds the pages mapped so far at hand and takes the faults of the rest.
void MapIn(const std::vector<std::span<std::byte>>& stretches, const std::stop_token& stop) {
  for (const std::span<std::byte> stretch : stretches) {
    for (size_t offset = 0; offset < stretch.size(); offset += kPieceBytes) {
      if (stop.stop_requested()) return;
      // Only a hint: an error leaves the pages to be taken when written.
      ::madvise(stretch.data() + offset, std::min(kPieceBytes, stretch.size() - offset), MADV_POPULATE_WRITE);
    }
  }
}

}  // namespace

RecordRoom::RecordRoom(std::weak_ptr<detail::ModelState> state, uint64_t count) : state_(std::move(state)) {
  const std::shared_ptr<detail::ModelState> held = state_.lock();
  if (held == nullptr) return;
  std::vector<std::span<std::byte>> stretches = held->entities.MakeRoomAhead(held->entities.Count() + count);
  size_t bytes = 0;
  for (const std::span<std::byte> stretch : stretches) bytes += stretch.size();
  // The faults of a small room cost less than starting a thread.
  if (bytes < kPieceBytes) return;
  try {
    mapping_ =
        std::jthread([stretches = std::move(stretches)](const std::stop_token& stop) { MapIn(stretches, stop); });
  } catch (const std::system_error&) {
    // Without the thread the records take the faults as they are written.
  }
}

RecordRoom& RecordRoom::operator=(RecordRoom&& other) noexcept {
  if (this != &other) {
    Release();
    state_ = std::move(other.state_);
    mapping_ = std::move(other.mapping_);
  }
  return *this;
}

RecordRoom::~RecordRoom() {
  Release();
}

void RecordRoom::Release() {
  // The thread ends before the chunks it maps go.
  if (mapping_.joinable()) {
    mapping_.request_stop();
    mapping_.join();
  }
  if (const std::shared_ptr<detail::ModelState> held = std::exchange(state_, {}).lock()) held->entities.ReleaseRoom();
}

}  // namespace model
