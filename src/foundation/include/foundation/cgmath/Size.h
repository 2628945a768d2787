// An integer size in pixels.
#pragma once

namespace cgmath {

template <typename T>
struct Size {
  T width{};
  T height{};
  friend bool operator==(const Size&, const Size&) = default;
};

}  // namespace cgmath
