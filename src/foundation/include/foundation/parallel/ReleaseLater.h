// Destroys a value on a thread of its own: freeing a large one, its pages given back to the system one area at a
// time, then does not hold up the caller. A stopped open, say, answers at once instead of after freeing, one by one,
// the millions of small records it had read so far.
#pragma once

#include <memory>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace parallel {

template <typename T>
void ReleaseLater(T&& value) {
  auto held = std::make_shared<std::remove_cvref_t<T>>(std::forward<T>(value));
  try {
    std::thread([held = std::move(held)]() mutable { held.reset(); }).detach();
  } catch (const std::system_error&) {
    // Without a thread the value goes here, as it would have anyway.
  }
}

}  // namespace parallel
