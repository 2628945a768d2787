// An optional value held behind a pointer: one pointer wide when empty, for large values that few records have.
#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace model::detail {

// Reads, assigns and compares like std::optional<T> and converts to and from it; copies copy the value.
template <typename T>
class BoxedOptional {
 public:
  BoxedOptional() = default;
  BoxedOptional(std::nullopt_t) {}  // NOLINT: converts implicitly like std::optional
  BoxedOptional(const T& value) : value_(std::make_unique<T>(value)) {}  // NOLINT
  BoxedOptional(const std::optional<T>& value)                           // NOLINT
      : value_(value ? std::make_unique<T>(*value) : nullptr) {}
  BoxedOptional(const BoxedOptional& other) : value_(other ? std::make_unique<T>(*other) : nullptr) {}
  BoxedOptional(BoxedOptional&&) noexcept = default;
  BoxedOptional& operator=(const BoxedOptional& other) {
    if (this != &other) value_ = other ? std::make_unique<T>(*other) : nullptr;
    return *this;
  }
  BoxedOptional& operator=(BoxedOptional&&) noexcept = default;
  ~BoxedOptional() = default;

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const T& operator*() const { return *value_; }
  T& operator*() { return *value_; }
  const T* operator->() const { return value_.get(); }
  T* operator->() { return value_.get(); }

  std::optional<T> ToOptional() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }
  operator std::optional<T>() const { return ToOptional(); }  // NOLINT: converts implicitly

  friend bool operator==(const BoxedOptional& a, const BoxedOptional& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
  }
  friend bool operator==(const BoxedOptional& a, const std::optional<T>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
  }
  friend bool operator==(const BoxedOptional& a, const T& b) { return a && *a == b; }
  friend bool operator==(const BoxedOptional& a, std::nullopt_t) { return !a; }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace model::detail
