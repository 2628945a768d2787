// The count of lists a test has cut short, read by the encoder before it writes each list in runs.
#include "project/detail/ShortRunWindows.h"

#include <atomic>

namespace model::project {
namespace {

std::atomic<uint32_t> short_lists = 0;

}  // namespace

ShortRunWindows::ShortRunWindows(uint32_t lists) {
  short_lists.store(lists, std::memory_order_relaxed);
}

ShortRunWindows::~ShortRunWindows() {
  short_lists.store(0, std::memory_order_relaxed);
}

uint32_t ShortRunWindows::Left() const {
  return short_lists.load(std::memory_order_relaxed);
}

bool TakeShortRunWindow() {
  uint32_t left = short_lists.load(std::memory_order_relaxed);
  while (left > 0 && !short_lists.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
  }
  return left > 0;
}

}  // namespace model::project
