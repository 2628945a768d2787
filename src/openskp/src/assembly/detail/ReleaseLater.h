// Destroys a value on a thread of its own. A stopped open answers at once this way instead of after freeing, one by
// one, the millions of small records it had read so far.
#pragma once

#include <memory>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace openskp {

template <typename T>
void ReleaseLater(T&& value) {
  auto held = std::make_shared<std::remove_cvref_t<T>>(std::forward<T>(value));
  try {
    std::thread([held = std::move(held)]() mutable { held.reset(); }).detach();
  } catch (const std::system_error&) {
    // Without a thread the value goes here, as it would have anyway.
  }
}

}  // namespace openskp
