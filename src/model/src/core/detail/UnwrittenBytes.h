// A byte vector whose growth leaves the new bytes unwritten, so that a large buffer can be filled from several
// threads without one thread first touching all of its fresh memory.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace model::detail {

template <class T>
struct UnwrittenAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnwrittenAllocator<U>;
  };
  UnwrittenAllocator() = default;
  template <class U>
  UnwrittenAllocator(const UnwrittenAllocator<U>&) {}  // NOLINT: rebinding converts implicitly

  // A value-initialised element (what resize adds) is left as the memory holds it.
  template <class U>
  void construct(U* at) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

using UnwrittenBytes = std::vector<uint8_t, UnwrittenAllocator<uint8_t>>;

}  // namespace model::detail
