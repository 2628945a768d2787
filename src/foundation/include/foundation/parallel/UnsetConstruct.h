// An allocator's construct() that leaves an entry made without a value unwritten, for arrays whose every entry is
// written later by whoever fills them; entries made from a value are constructed as usual.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace parallel {

struct UnsetConstruct {
  template <typename U>
  void construct(U* /*at*/) noexcept {
    static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>);
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    std::construct_at(at, std::forward<Args>(args)...);
  }
};

}  // namespace parallel
