// Counting the bytes each thread allocated less those it freed, or asking the sanitizer's allocator for its count.
#include "detail/AllocatedBytes.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <cstddef>
// The sanitizer runtime's own count; its header does not come with every compiler.
extern "C" size_t __sanitizer_get_current_allocated_bytes();

namespace scripting::detail {

// The sanitizer's allocator replaces the C library's and keeps its own count.
uint64_t AllocatedBytes() {
  return __sanitizer_get_current_allocated_bytes();
}

}  // namespace scripting::detail

#else
// The C library's allocator, wrapped so that every thread keeps a count of the bytes it allocated less those it
// freed. Reading the library's own statistics walks every free block of every arena: a millisecond and more once a
// large model has loaded, and the script engine reads the count around every native call that may keep memory.
// The sum of the threads' counts costs a pass over a few dozen slots instead.
#include <errno.h>
#include <malloc.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace scripting::detail {
namespace {

// One thread's count, written only by that thread, on a cache line of its own.
struct alignas(64) ThreadSlot {
  std::atomic<int64_t> bytes{0};
  std::atomic<bool> taken{false};
};

constexpr size_t kSlotCount = 512;

// Everything here is constant-initialised: the allocator runs before any constructor of the program.
std::array<ThreadSlot, kSlotCount> slots;
// Slots at and past this index have never been taken.
std::atomic<size_t> slots_used{0};
// Counts of threads that ended, and of threads without a slot (every slot taken, or the thread ending).
std::atomic<int64_t> shared_bytes{0};
// Odd while an ending thread moves its count to the shared one; readers try again meanwhile.
std::atomic<uint64_t> moving{0};
std::mutex move_lock;

pthread_key_t slot_key;
std::once_flag key_made;

[[gnu::tls_model("initial-exec")]] thread_local ThreadSlot* own_slot = nullptr;
// Set once the thread has asked for a slot: taking one may allocate, and a thread that ends gives its slot back.
[[gnu::tls_model("initial-exec")]] thread_local bool slot_asked = false;

void GiveBackSlot(void* slot_pointer) {
  auto* slot = static_cast<ThreadSlot*>(slot_pointer);
  own_slot = nullptr;
  {
    const std::lock_guard lock(move_lock);
    moving.fetch_add(1, std::memory_order_acq_rel);
    shared_bytes.fetch_add(slot->bytes.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
    moving.fetch_add(1, std::memory_order_acq_rel);
  }
  slot->taken.store(false, std::memory_order_release);
}

ThreadSlot* TakeSlot() {
  slot_asked = true;
  std::call_once(key_made, [] { pthread_key_create(&slot_key, GiveBackSlot); });
  for (size_t index = 0; index < kSlotCount; ++index) {
    bool expected = false;
    if (!slots[index].taken.compare_exchange_strong(expected, true, std::memory_order_acquire)) continue;
    size_t used = slots_used.load(std::memory_order_relaxed);
    while (used <= index && !slots_used.compare_exchange_weak(used, index + 1, std::memory_order_relaxed)) {
    }
    if (pthread_setspecific(slot_key, &slots[index]) != 0) {
      slots[index].taken.store(false, std::memory_order_release);
      return nullptr;
    }
    own_slot = &slots[index];
    return own_slot;
  }
  return nullptr;
}

void Count(int64_t bytes) {
  ThreadSlot* slot = own_slot;
  if (slot == nullptr && !slot_asked) slot = TakeSlot();
  if (slot == nullptr) {
    shared_bytes.fetch_add(bytes, std::memory_order_relaxed);
    return;
  }
  // Only this thread writes its slot: no locked instruction.
  slot->bytes.store(slot->bytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
}

int64_t UsableSize(void* block) {
  return block == nullptr ? 0 : static_cast<int64_t>(malloc_usable_size(block));
}

void* Counted(void* block) {
  Count(UsableSize(block));
  return block;
}

bool IsPowerOfTwo(size_t value) {
  return value != 0 && (value & (value - 1)) == 0;
}

}  // namespace

uint64_t AllocatedBytes() {
  for (;;) {
    const uint64_t before = moving.load(std::memory_order_acquire);
    if (before % 2 != 0) continue;
    int64_t total = shared_bytes.load(std::memory_order_relaxed);
    const size_t used = slots_used.load(std::memory_order_acquire);
    for (size_t index = 0; index < used; ++index) total += slots[index].bytes.load(std::memory_order_relaxed);
    if (moving.load(std::memory_order_acquire) == before) return total > 0 ? static_cast<uint64_t>(total) : 0;
  }
}

}  // namespace scripting::detail

using scripting::detail::Count;
using scripting::detail::Counted;
using scripting::detail::IsPowerOfTwo;
using scripting::detail::UsableSize;

extern "C" {

void* malloc(size_t size) noexcept {
  return Counted(__libc_malloc(size));
}

void* calloc(size_t count, size_t size) noexcept {
  return Counted(__libc_calloc(count, size));
}

void* realloc(void* block, size_t size) noexcept {
  const int64_t before = UsableSize(block);
  void* moved = __libc_realloc(block, size);
  // A failed reallocation leaves the block as it was; a size of zero frees it.
  if (moved != nullptr || size == 0) Count(UsableSize(moved) - before);
  return moved;
}

void* reallocarray(void* block, size_t count, size_t size) noexcept {
  size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(block, bytes);
}

void free(void* block) noexcept {
  if (block == nullptr) return;
  Count(-UsableSize(block));
  __libc_free(block);
}

void* memalign(size_t alignment, size_t size) noexcept {
  return Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
  if (!IsPowerOfTwo(alignment)) {
    errno = EINVAL;
    return nullptr;
  }
  return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** result, size_t alignment, size_t size) noexcept {
  if (!IsPowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
  void* block = __libc_memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *result = Counted(block);
  return 0;
}

void* valloc(size_t size) noexcept {
  return Counted(__libc_valloc(size));
}

void* pvalloc(size_t size) noexcept {
  return Counted(__libc_pvalloc(size));
}

}  // extern "C"
#endif
