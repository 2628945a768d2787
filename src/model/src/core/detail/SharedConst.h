// An immutable value shared by every holder through one pointer: half the size of a shared_ptr, which also
// carries a pointer to its control block.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace model::detail {

// Copies share the value and count the holders atomically, so holders may be copied and dropped on several
// threads. Equality is identity, as for pointers.
template <typename T>
class SharedConst {
 public:
  SharedConst() = default;
  SharedConst(std::nullptr_t) {}  // NOLINT: converts implicitly like a pointer

  static SharedConst Make(T value) {
    SharedConst shared;
    shared.node_ = new Node{std::move(value), {1}};
    return shared;
  }

  SharedConst(const SharedConst& other) : node_(other.node_) {
    if (node_ != nullptr) node_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  SharedConst(SharedConst&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  SharedConst& operator=(SharedConst other) noexcept {
    std::swap(node_, other.node_);
    return *this;
  }
  ~SharedConst() {
    if (node_ != nullptr && node_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete node_;
  }

  const T* get() const { return node_ == nullptr ? nullptr : &node_->value; }
  const T& operator*() const { return node_->value; }
  const T* operator->() const { return &node_->value; }
  explicit operator bool() const { return node_ != nullptr; }

  friend bool operator==(const SharedConst& a, const SharedConst& b) { return a.node_ == b.node_; }
  friend bool operator==(const SharedConst& a, std::nullptr_t) { return a.node_ == nullptr; }

 private:
  struct Node {
    const T value;
    std::atomic<uint64_t> holders;
  };

  Node* node_ = nullptr;
};

}  // namespace model::detail
