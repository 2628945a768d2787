// A list of items whose copies share them in fixed-size chunks.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace viewport::detail {

// Copying the list copies only its chunk pointers; changing or appending an item first copies the one chunk it
// lies in when another list still shares that chunk. So the next version of a large context's geometry costs what
// an edit touched, and earlier versions held by other scenes never change.
template <typename Item, size_t kShift = 8>
class SharedItems {
 public:
  static constexpr size_t kChunkShift = kShift;
  static constexpr size_t kChunkSize = size_t{1} << kChunkShift;

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Item;
    using difference_type = std::ptrdiff_t;
    using pointer = const Item*;
    using reference = const Item&;

    Iterator() = default;
    Iterator(const SharedItems* items, size_t index) : items_(items), index_(index) {}
    const Item& operator*() const { return (*items_)[index_]; }
    const Item* operator->() const { return &(*items_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

   private:
    const SharedItems* items_ = nullptr;
    size_t index_ = 0;
  };

  [[nodiscard]] size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  const Item& operator[](size_t index) const { return (*chunks_[index >> kChunkShift])[index & (kChunkSize - 1)]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size_}; }

  void push_back(Item item) {
    if ((size_ & (kChunkSize - 1)) == 0) {
      chunks_.push_back(std::make_shared<std::vector<Item>>());
      chunks_.back()->reserve(kChunkSize);
    }
    OwnChunk(size_ >> kChunkShift).push_back(std::move(item));
    ++size_;
  }
  // The list made chunk by chunk, side by side: fill(chunk, items) appends the items of that chunk, as many as a chunk
  // holds for every chunk but the last, and `for_chunks` hands out the chunks as in Mapped. Nothing when a chunk came
  // out larger, or short before the last.
  template <typename Fill, typename ForChunks>
  [[nodiscard]] static std::optional<SharedItems> FromChunks(size_t chunks, const Fill& fill,
                                                             const ForChunks& for_chunks) {
    SharedItems made;
    made.chunks_.resize(chunks);
    for_chunks(chunks, [&](size_t chunk) {
      auto items = std::make_shared<std::vector<Item>>();
      items->reserve(kChunkSize);
      fill(chunk, *items);
      made.chunks_[chunk] = std::move(items);
    });
    for (size_t chunk = 0; chunk < chunks; ++chunk) {
      const size_t size = made.chunks_[chunk]->size();
      if (size > kChunkSize || (size < kChunkSize && chunk + 1 < chunks)) return std::nullopt;
      made.size_ += size;
    }
    // push_back starts a chunk only when the last one is full.
    if (!made.chunks_.empty() && made.chunks_.back()->empty()) made.chunks_.pop_back();
    return made;
  }
  // The list whose item k is map(item k), each chunk mapped by `for_chunks(count, body)`, which calls body(chunk)
  // once for every chunk below count, in any order and on any thread.
  template <typename Map, typename ForChunks>
  [[nodiscard]] SharedItems Mapped(const Map& map, const ForChunks& for_chunks) const {
    SharedItems mapped;
    mapped.size_ = size_;
    mapped.chunks_.resize(chunks_.size());
    for_chunks(chunks_.size(), [&](size_t chunk) {
      auto items = std::make_shared<std::vector<Item>>();
      items->reserve(kChunkSize);
      for (const Item& item : *chunks_[chunk]) items->push_back(map(item));
      mapped.chunks_[chunk] = std::move(items);
    });
    return mapped;
  }
  // Changes every item in place through change(item), each chunk made this list's own first and handed out by
  // `for_chunks` as in Mapped.
  template <typename Change, typename ForChunks>
  void ChangeAll(const Change& change, const ForChunks& for_chunks) {
    for_chunks(chunks_.size(), [&](size_t chunk) {
      for (Item& item : OwnChunk(chunk)) change(item);
    });
  }
  // The item to change in place, its chunk made this list's own first.
  Item& Mutable(size_t index) { return OwnChunk(index >> kChunkShift)[index & (kChunkSize - 1)]; }

 private:
  std::vector<Item>& OwnChunk(size_t chunk) {
    std::shared_ptr<std::vector<Item>>& held = chunks_[chunk];
    // A list is changed and copied only on the thread that holds it, so no other thread can take a new reference
    // to its chunks meanwhile: a count of 1 proves the chunk is this list's alone.
    if (held.use_count() > 1) {
      auto copy = std::make_shared<std::vector<Item>>();
      copy->reserve(kChunkSize);
      copy->assign(held->begin(), held->end());
      held = std::move(copy);
    }
    return *held;
  }

  std::vector<std::shared_ptr<std::vector<Item>>> chunks_;
  size_t size_ = 0;
};

}  // namespace viewport::detail
