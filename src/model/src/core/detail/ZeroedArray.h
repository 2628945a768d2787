// A fixed-size array of trivial values that starts all zero without writing them: its memory comes zeroed from
// the system, so a large table of which a paste sets only a few entries costs only the pages it touches.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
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
  // Large tables are mapped straight from the system: the allocator's heap would hand out reused memory that
  // calloc zeroes page by page, a long serial pass over a table of which a paste may touch nothing.
  static constexpr size_t kMappedBytes = size_t{1} << 20;

  struct Free {
    size_t bytes = 0;
    void operator()(T* values) const {
      if (bytes >= kMappedBytes) {
        ::munmap(values, bytes);
      } else {
        std::free(values);
      }
    }
  };

  static std::unique_ptr<T[], Free> Allocate(size_t size) {
    if (size == 0) return {};
    if (size > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    const size_t bytes = size * sizeof(T);
    if (bytes >= kMappedBytes) {
      void* values = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (values == MAP_FAILED) throw std::bad_alloc();
      return {static_cast<T*>(values), Free{bytes}};
    }
    void* values = std::calloc(size, sizeof(T));
    if (values == nullptr) throw std::bad_alloc();
    return {static_cast<T*>(values), Free{bytes}};
  }

  std::unique_ptr<T[], Free> values_;
  size_t size_ = 0;
};

}  // namespace model::detail
