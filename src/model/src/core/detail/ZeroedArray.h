// A fixed-size array of trivial values that starts all zero without writing them: its memory comes zeroed from
// the system, so a large table of which a paste sets only a few entries costs only the pages it touches.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace model::detail {

template <class T>
requires std::is_trivial_v<T>
class ZeroedArray {
 public:
  ZeroedArray() = default;
  explicit ZeroedArray(size_t size) : values_(Allocate(size)), size_(size) {}

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t index) { return values_[index]; }
  const T& operator[](size_t index) const { return values_[index]; }

 private:
  struct Free {
    void operator()(T* values) const { std::free(values); }
  };

  static T* Allocate(size_t size) {
    if (size == 0) return nullptr;
    void* values = std::calloc(size, sizeof(T));
    if (values == nullptr) throw std::bad_alloc();
    return static_cast<T*>(values);
  }

  std::unique_ptr<T[], Free> values_;
  size_t size_ = 0;
};

}  // namespace model::detail
