// A growing sequence whose elements never move once made. They are kept in chunks that start small, so that a small
// archive takes little memory, and double up to a fixed size, so that a large one is never copied as it grows.
// Once the chunks have their full size, the next few are made on threads of their own while the current one fills:
// the first touch of fresh memory costs about as much as reading the records into it.
#pragma once

#include <bit>
#include <cstddef>
#include <deque>
#include <future>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace openskp {

template <typename T>
class StableStore {
 public:
  size_t size() const { return size_; }

  T& operator[](size_t index) {
    const auto [chunk, offset] = Locate(index);
    return chunks_[chunk][offset];
  }
  const T& operator[](size_t index) const {
    const auto [chunk, offset] = Locate(index);
    return chunks_[chunk][offset];
  }

  // A default-made element at the end.
  T& emplace_back() {
    if (size_ == capacity_) Grow();
    return (*this)[size_++];
  }

 private:
  using Chunk = std::unique_ptr<T[]>;

  static constexpr size_t kFirstChunk = 16;
  static constexpr size_t kGrowingChunks = 9;  // 16, 32, ... 4,096 elements
  static constexpr size_t kLastChunk = kFirstChunk << (kGrowingChunks - 1);
  static constexpr size_t kGrowingTotal = kFirstChunk * ((size_t{1} << kGrowingChunks) - 1);
  // One chunk ahead is filled about as fast as it is made; a few keep the reader from waiting.
  static constexpr size_t kChunksAhead = 4;

  static std::pair<size_t, size_t> Locate(size_t index) {
    if (index < kGrowingTotal) {
      const size_t chunk = std::bit_width(index / kFirstChunk + 1) - 1;
      return {chunk, index - kFirstChunk * ((size_t{1} << chunk) - 1)};
    }
    const size_t rest = index - kGrowingTotal;
    return {kGrowingChunks + rest / kLastChunk, rest % kLastChunk};
  }

  void Grow() {
    const size_t chunk = chunks_.size();
    const size_t length = chunk < kGrowingChunks ? kFirstChunk << chunk : kLastChunk;
    if (ahead_.empty()) {
      chunks_.push_back(std::make_unique<T[]>(length));
    } else {
      chunks_.push_back(ahead_.front().get());
      ahead_.pop_front();
    }
    capacity_ += length;
    if (chunk + 1 >= kGrowingChunks) MakeChunksAhead();
  }

  // Without a thread to spare, the next chunk is made when it is needed.
  void MakeChunksAhead() {
    while (ahead_.size() < kChunksAhead) {
      try {
        ahead_.push_back(std::async(std::launch::async, [] { return std::make_unique<T[]>(kLastChunk); }));
      } catch (const std::system_error&) {
        return;
      }
    }
  }

  std::vector<Chunk> chunks_;
  std::deque<std::future<Chunk>> ahead_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace openskp
