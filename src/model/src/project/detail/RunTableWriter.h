// Writes the simple tables of a run of edges, loops or faces into the run's window byte for byte as the library's
// builder lays them out (the same padding, field order, vtables and vtable sharing), without the builder's
// general bookkeeping.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "flatbuffers/flatbuffers.h"
#include "project/detail/ProjectFile_generated.h"

namespace model::project {

// Thrown by a run's writer that needs more than its window.
struct RunWindowOutgrown {};

class RunTableWriter {
 public:
  // Fills the `window` bytes below `top` from the top down.
  RunTableWriter(uint8_t* top, size_t window) : top_(top), window_(window) {}

  // Bytes written so far, the offsets of what is written being counted up from the top.
  [[nodiscard]] uint32_t Size() const { return size_; }

  template <typename T>
  void AddField(flatbuffers::voffset_t field, T value, T default_value) {
    if (value == default_value) return;
    Track(field, Push(value));
  }
  // A reference to what lies at `offset`; none for 0.
  void AddOffsetField(flatbuffers::voffset_t field, uint32_t offset) {
    if (offset == 0) return;
    Align(sizeof(uint32_t));
    Track(field, Push(size_ - offset + static_cast<uint32_t>(sizeof(uint32_t))));
  }

  // Room for a vector of `count` elements of `element_bytes` aligned to `alignment`; `fill` writes the elements
  // into the first byte of that room, in ascending order. Returns the vector's offset.
  template <typename Fill>
  uint32_t Vector(size_t count, size_t element_bytes, size_t alignment, const Fill& fill) {
    const size_t bytes = count * element_bytes;
    if (bytes != 0) {
      Pad(Padding(size_ + bytes, sizeof(uint32_t)));
      Pad(Padding(size_ + bytes, alignment));
      Grow(bytes);
      fill(top_ - size_);
    }
    return Push(static_cast<uint32_t>(count));
  }

  [[nodiscard]] uint32_t StartTable() const { return size_; }

  // Writes the table's vtable offset and its vtable, or points it at an equal vtable written before in the run.
  uint32_t EndTable(uint32_t start) {
    const uint32_t table = Push<int32_t>(0);
    const auto vtable_bytes = std::max<flatbuffers::voffset_t>(
        static_cast<flatbuffers::voffset_t>(max_field_ + sizeof(flatbuffers::voffset_t)),
        flatbuffers::FieldIndexToOffset(0));
    Pad(vtable_bytes);
    uint8_t* const vtable = top_ - size_;
    flatbuffers::WriteScalar<flatbuffers::voffset_t>(vtable + sizeof(flatbuffers::voffset_t),
                                                     static_cast<flatbuffers::voffset_t>(table - start));
    flatbuffers::WriteScalar<flatbuffers::voffset_t>(vtable, vtable_bytes);
    for (uint32_t k = 0; k < field_count_; ++k) {
      flatbuffers::WriteScalar<flatbuffers::voffset_t>(vtable + fields_[k].field,
                                                       static_cast<flatbuffers::voffset_t>(table - fields_[k].offset));
    }
    field_count_ = 0;
    max_field_ = 0;
    uint32_t used = size_;
    for (const uint32_t known : vtables_) {
      const uint8_t* other = top_ - known;
      if (flatbuffers::ReadScalar<flatbuffers::voffset_t>(other) != vtable_bytes ||
          std::memcmp(other, vtable, vtable_bytes) != 0) {
        continue;
      }
      used = known;
      size_ = table;
      break;
    }
    if (used == size_) {
      CheckRoom(sizeof(uint32_t));
      vtables_.push_back(used);
    }
    flatbuffers::WriteScalar<flatbuffers::soffset_t>(
        top_ - table, static_cast<flatbuffers::soffset_t>(used) - static_cast<flatbuffers::soffset_t>(table));
    return table;
  }

 private:
  // The builder keeps its notes of fields and vtables in the window too, below what it wrote.
  static constexpr size_t kFieldNoteBytes = 8;
  static constexpr size_t kVtableNoteBytes = 4;
  static constexpr uint32_t kMaxFields = 16;

  struct FieldAt {
    uint32_t offset;
    flatbuffers::voffset_t field;
  };

  static size_t Padding(size_t size, size_t alignment) { return (~size + 1) & (alignment - 1); }

  void CheckRoom(size_t more) const {
    if (size_ + more + kVtableNoteBytes * vtables_.size() + kFieldNoteBytes * field_count_ > window_) {
      throw RunWindowOutgrown();
    }
  }
  void Grow(size_t bytes) {
    CheckRoom(bytes);
    size_ += static_cast<uint32_t>(bytes);
  }
  void Pad(size_t bytes) {
    if (bytes == 0) return;
    Grow(bytes);
    std::memset(top_ - size_, 0, bytes);
  }
  void Align(size_t alignment) { Pad(Padding(size_, alignment)); }

  template <typename T>
  uint32_t Push(T value) {
    Align(sizeof(T));
    Grow(sizeof(T));
    flatbuffers::WriteScalar<T>(top_ - size_, value);
    return size_;
  }

  void Track(flatbuffers::voffset_t field, uint32_t offset) {
    CheckRoom(kFieldNoteBytes);
    fields_[field_count_++] = {offset, field};
    max_field_ = std::max(max_field_, field);
  }

  uint8_t* top_;
  size_t window_;
  uint32_t size_ = 0;
  FieldAt fields_[kMaxFields]{};
  uint32_t field_count_ = 0;
  flatbuffers::voffset_t max_field_ = 0;
  // Where the run's vtables lie, in the order they were written.
  std::vector<uint32_t> vtables_;
};

// The tables CreateEdge, CreateLoop and CreateFace write, from the same arguments, for tables without plugin data
// (and faces without a back material); each returns the table's offset.
inline uint32_t WriteEdgeTable(RunTableWriter& out, uint32_t start, uint32_t end, int32_t material, bool soft,
                               bool smooth, bool hidden, int32_t layer) {
  const uint32_t table = out.StartTable();
  out.AddField<int32_t>(Edge::VT_LAYER, layer, -1);
  out.AddField<int32_t>(Edge::VT_MATERIAL, material, -1);
  out.AddField<uint32_t>(Edge::VT_END, end, 0);
  out.AddField<uint32_t>(Edge::VT_START, start, 0);
  out.AddField<uint8_t>(Edge::VT_HIDDEN, hidden, 0);
  out.AddField<uint8_t>(Edge::VT_SMOOTH, smooth, 0);
  out.AddField<uint8_t>(Edge::VT_SOFT, soft, 0);
  return out.EndTable(table);
}

// With its vector of edge uses written just before, as CreateVectorOfStructs writes it.
inline uint32_t WriteLoopTable(RunTableWriter& out, std::span<const EdgeUse> edge_uses) {
  const uint32_t uses = out.Vector(edge_uses.size(), sizeof(EdgeUse), alignof(EdgeUse), [&](uint8_t* first) {
    std::memcpy(first, edge_uses.data(), edge_uses.size_bytes());
  });
  const uint32_t table = out.StartTable();
  out.AddOffsetField(Loop::VT_EDGE_USES, uses);
  return out.EndTable(table);
}

// With its texture placement, when it has one, and then its loops written just before, as CreateVector writes them.
inline uint32_t WriteFaceTable(RunTableWriter& out, std::span<const uint32_t> loops, int32_t material, bool hidden,
                               std::span<const double> uv_transform, int32_t layer) {
  uint32_t placement = 0;
  if (!uv_transform.empty()) {
    placement = out.Vector(uv_transform.size(), sizeof(double), sizeof(double),
                           [&](uint8_t* first) { std::memcpy(first, uv_transform.data(), uv_transform.size_bytes()); });
  }
  const uint32_t loop_list = out.Vector(loops.size(), sizeof(uint32_t), sizeof(uint32_t),
                                        [&](uint8_t* first) { std::memcpy(first, loops.data(), loops.size_bytes()); });
  const uint32_t table = out.StartTable();
  out.AddField<int32_t>(Face::VT_LAYER, layer, -1);
  out.AddOffsetField(Face::VT_UV_TRANSFORM, placement);
  out.AddField<int32_t>(Face::VT_MATERIAL, material, -1);
  out.AddOffsetField(Face::VT_LOOPS, loop_list);
  out.AddField<uint8_t>(Face::VT_HIDDEN, hidden, 0);
  return out.EndTable(table);
}

}  // namespace model::project
