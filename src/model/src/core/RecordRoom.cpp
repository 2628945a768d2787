// Record room: chunks, owner slots and list blocks made ahead, their memory mapped in off the caller's thread, and
// given back when unused.
#include "model/RecordRoom.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"

namespace model {
namespace {

// A piece between stop checks: releasing the room waits for one at most.
constexpr size_t kPieceBytes = size_t{1} << 20;

// The whole pages inside `bytes` when `inner`, else every page `bytes` touches: the system takes page-aligned ranges.
std::span<std::byte> Pages(std::span<std::byte> bytes, bool inner) {
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(bytes.data());
  const uintptr_t end = start + bytes.size();
  const uintptr_t first = inner ? (start + page - 1) & ~(page - 1) : start & ~(page - 1);
  const uintptr_t last = inner ? end & ~(page - 1) : (end + page - 1) & ~(page - 1);
  if (last <= first) return {};
  return {reinterpret_cast<std::byte*>(first), last - first};
}

// One thread, not the worker pool: the pages are mapped beside whatever the pool runs meanwhile. A paste stops it
// first and finds the pages mapped so far at hand; its own threads take the faults of the rest side by side.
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

RecordRoom::RecordRoom(std::weak_ptr<detail::ModelState> state, uint64_t count, uint64_t list_ids)
    : state_(std::move(state)) {
  const std::shared_ptr<detail::ModelState> held = state_.lock();
  if (held == nullptr) return;
  const uint64_t end = held->entities.Count() + count;
  std::vector<std::span<std::byte>> stretches = held->entities.MakeRoomAhead(end);
  size_t bytes = 0;
  for (const std::span<std::byte> stretch : stretches) bytes += stretch.size();
  // The faults of a small room cost less than starting a thread.
  if (bytes < kPieceBytes) return;
  // In the order the records take them: their lists' blocks, then their owner slots.
  std::ranges::move(detail::MemberIds::StockFor(list_ids, detail::kContextLists.size()), std::back_inserter(stretches));
  stocked_ = true;
  held->owner_contexts.Reserve(end);
  stretches.push_back(Pages(held->owner_contexts.Room(), false));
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
    stocked_ = std::exchange(other.stocked_, false);
    mapping_ = std::move(other.mapping_);
  }
  return *this;
}

RecordRoom::~RecordRoom() {
  Release();
}

void RecordRoom::StopMapping() {
  if (mapping_.joinable()) {
    mapping_.request_stop();
    mapping_.join();
  }
}

void RecordRoom::Release() {
  // The thread ends before the chunks it maps go.
  StopMapping();
  if (const std::shared_ptr<detail::ModelState> held = std::exchange(state_, {}).lock()) {
    held->entities.ReleaseRoom();
    if (const std::span<std::byte> unused = Pages(held->owner_contexts.Room(), true); !unused.empty()) {
      ::madvise(unused.data(), unused.size(), MADV_DONTNEED);
    }
  }
  if (std::exchange(stocked_, false)) detail::MemberIds::ReleaseStock();
}

}  // namespace model
