// The object protocol of the older single-file format: a cursor over the file, the tag grammar (class declarations,
// class references, back-references, null), the slot numbering that names earlier declarations and objects, counted
// object lists, and the field readers that every object body uses.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "legacy/detail/LegacyRecords.h"
#include "legacy/detail/SlotTable.h"
#include "legacy/detail/StableStore.h"
#include "records/detail/ByteReads.h"

namespace openskp {

// Ceilings on what a file may declare; the data itself bounds every loop below them.
inline constexpr uint32_t kMaxClassNameLength = 40;
inline constexpr uint32_t kMaxObjectDepth = 256;
inline constexpr uint32_t kMaxAttributeArrayDepth = 64;
inline constexpr uint32_t kMaxAttributeArrayCount = 100'000;
inline constexpr uint32_t kMaxLoopCount = 10'000;
inline constexpr uint32_t kMaxPathLength = 1'000;
inline constexpr uint64_t kMaxEdgeUseGap = 4'096;
inline constexpr uint32_t kMaxEntityCount = 5'000'000;
inline constexpr uint32_t kMaxRelationshipCount = 100'000;
inline constexpr uint32_t kMaxDefinitionLayers = 10'000;

// The tags of object references.
inline constexpr uint16_t kNullTag = 0x0000;
inline constexpr uint16_t kLongTag = 0x7FFF;
inline constexpr uint16_t kDeclarationTag = 0xFFFF;
inline constexpr uint16_t kClassBit = 0x8000;
inline constexpr uint32_t kLongClassBit = 0x8000'0000;

// Whether n bytes lie in the data at pos.
inline bool bytes_fit(ByteSpan data, uint64_t pos, uint64_t n) {
  return pos <= data.size() && data.size() - pos >= n;
}
// Whether the text's bytes stand at pos.
bool text_at(ByteSpan data, uint64_t pos, std::string_view text);
// Whether FF FE FF, which opens a string record, stands at pos.
bool string_prefix_at(ByteSpan data, uint64_t pos);

// Throws std::out_of_range "legacy archive truncated".
[[noreturn]] void throw_legacy_truncated();

// A cursor over the file's bytes. The reads are inline: the walk makes one at nearly every field.
struct R {
  ByteSpan data;
  uint64_t pos = 0;

  uint64_t remaining() const { return pos < data.size() ? data.size() - pos : 0; }
  uint16_t u16() { return Advance(read_u16(data, pos), 2); }
  uint32_t u32() { return Advance(read_u32(data, pos), 4); }
  double f64() { return Advance(read_f64(data, pos), 8); }
  // One byte; none left throws std::out_of_range "legacy archive truncated".
  uint8_t byte() {
    if (!bytes_fit(data, pos, 1)) throw_legacy_truncated();
    return data[pos++];
  }
  // Moves on by n after checking they lie in the file (std::out_of_range "legacy archive truncated"), copying nothing.
  void skip(uint64_t n);
  // Whether the three bytes at pos + offset are FF FE FF (a string record's prefix).
  bool string_prefix_at(uint64_t offset = 0) const;

 private:
  template <typename Value>
  Value Advance(Value value, uint64_t size) {
    pos += size;
    return value;
  }
};

// The n bytes at the cursor, which moves past them; fewer left throws std::out_of_range "legacy archive truncated".
std::vector<uint8_t> read_bytes(R& cursor, uint64_t n);
// `count` UTF-16LE code units at offset as UTF-8, lone surrogates as U+FFFD; too few bytes throw std::out_of_range
// "legacy UTF-16 string truncated".
std::string read_utf16_text(ByteSpan data, uint64_t offset, uint64_t count);
// A string record at the cursor: FF FE FF, a length byte (0xFF: a u16 follows; 0xFFFF: a u32), the code units.
std::string read_string_record(R& cursor);
// The same record stepped over without decoding it, with the same checks.
void skip_string_record(R& cursor);

struct ConnectionPaths {
  std::optional<uint64_t> lead;
  std::array<std::vector<std::optional<uint64_t>>, 2> paths;
  std::array<std::vector<bool>, 2> inline_flags;
  uint64_t end_offset = 0;
};

// Given an inline object's tag position: its slot and the position just past it.
using InlineObjectReader = std::function<std::pair<uint64_t, uint64_t>(uint64_t)>;

// A plain reference at pos (absent for null), which moves past it.
std::optional<uint64_t> read_entity_ref(ByteSpan data, uint64_t& pos);
ConnectionPaths read_connection_paths(ByteSpan data, uint64_t start, const InlineObjectReader& read_inline);
bool is_class_ref_to(ByteSpan data, uint64_t pos, uint64_t class_slot);
bool has_text_connection(ByteSpan data, uint64_t pos);
std::optional<uint64_t> find_empty_list(ByteSpan data, uint64_t start);

// Looked up by view, so that naming a class at a lookup makes no string.
struct ClassNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using ClassSlots = std::unordered_map<std::string, uint64_t, ClassNameHash, std::equal_to<>>;

// Files the class's slot under its name and returns the name as the map keeps it, valid as long as the map.
std::string_view file_class_slot(ClassSlots& class_slots, std::string name, uint64_t slot);

// The numbering of an archive as the page scanner sees it.
struct LegacySlotTable {
  SlotTable* slots = nullptr;
  ClassSlots* class_slots = nullptr;
  uint64_t* next_slot = nullptr;

  uint64_t add_slot(SlotEntry entry);
};

struct ReservedRange {
  uint64_t start = 0;
  uint64_t length = 0;
  uint64_t shift_through = 0;  // the lengths of this range and every earlier one
};

using LayerList = std::vector<std::pair<uint64_t, const V*>>;

class Archive {
 public:
  Archive(ByteSpan data, uint64_t start, int32_t major_version, uint64_t base);

  R cursor;
  int32_t version = 0;
  bool has_persistent_ids = false;
  uint64_t next_slot = 0;
  uint64_t slot_base = 0;
  uint64_t loop_slot = 0;
  SlotTable slots;
  ClassSlots class_slots;
  StableStore<V> records;                      // every object read, owned here
  RecordLists lists;                           // the records' lists
  std::vector<const V*> list_scratch;          // the lists being read, nested ones above the ones that hold them
  std::vector<ReservedRange> reserved_ranges;  // ascending, apart
  uint64_t slot_shift = 0;
  uint64_t annotation_end_slot = 0;
  bool annotation_pending = false;
  std::vector<int32_t> gap_counts;
  bool list_failed = false;
  uint64_t missing_count = 0;
  std::vector<std::vector<uint64_t>> pending_slots;
  uint64_t tail_size = 0;
  bool tail_size_known = false;

  ByteSpan data() const { return cursor.data; }

  // The object protocol. Objects nested deeper than kMaxObjectDepth throw std::runtime_error. `expected` names the
  // class a reference to an undeclared class slot stands for; empty, such a reference throws.
  ArchiveObject read_object(std::string_view expected = {});
  ArchiveObject read_class_ref(uint64_t slot, std::string_view expected);
  ArchiveObject read_back_ref(uint64_t file_slot);
  // The internal number of a file slot number; absent when it lies in a reserved range.
  std::optional<uint64_t> map_back_ref(uint64_t file_slot) const {
    return maps_to_itself(file_slot) ? std::optional(file_slot) : map_reserved_back_ref(file_slot);
  }
  // Whether the file slot number is its internal number: no reserved range lies at or below it. Asked apart from
  // map_back_ref at every back-reference, whose optional result went through memory and stalled the reader.
  bool maps_to_itself(uint64_t file_slot) const {
    return reserved_ranges.empty() || file_slot < reserved_ranges.front().start;
  }
  uint64_t add_slot(SlotEntry entry);
  ArchiveObject read_new_object(std::string_view class_name);
  std::vector<ArchiveObject> read_object_list(uint32_t count, bool lenient);
  void pop_list_scope();
  // Numbers between the latest text or dimension and `gap` slots on belong to objects nobody read.
  void reserve_slots_after_annotation(uint64_t gap);

  bool is_layer_object_at(uint64_t pos, bool any_class_ref) const;
  void read_layer_run(std::vector<uint64_t>* slot_list, LayerList* layer_list, bool any_class_ref);
  LegacySlotTable slot_table() { return {&slots, &class_slots, &next_slot}; }

  // The field readers of object bodies.
  // Inline below: it opens most objects.
  std::optional<uint64_t> read_entity_header(V* record, std::string_view* class_name = nullptr);
  std::optional<uint64_t> read_optional_header(V& record) {
    if (version <= 3) return std::nullopt;
    return read_entity_header(&record);
  }
  void read_drawing_element(V& record);
  std::vector<double> read_reals(size_t n);
  std::array<double, 4> read_plane();
  Vec3 read_point() {
    const double x = cursor.f64();
    const double y = cursor.f64();
    return {x, y, cursor.f64()};
  }
  ParsedAttribute read_attribute_value(uint8_t type, uint32_t depth = 0);
  void read_texture_block(V& record);
  std::optional<uint64_t> read_reference(bool allow_inline);
  bool starts_new_object(uint64_t pos, bool null_value) const;
  void skip_zero_run();
  void skip_reference_pad(uint64_t own_slot);
  // A text's or dimension's connection record; true when it names nothing.
  bool connection_paths();
  // map_back_ref from the first reserved range on.
  std::optional<uint64_t> map_reserved_back_ref(uint64_t file_slot) const;

  // The slot filed for the layer class, once it is filed; it follows the class's later filings. Found once, not at
  // every drawing element.
  const uint64_t* layer_class_slot() {
    if (!layer_class_slot_) {
      if (const auto layer = class_slots.find("CLayer"); layer != class_slots.end()) layer_class_slot_ = &layer->second;
    }
    return layer_class_slot_;
  }

 private:
  const uint64_t* layer_class_slot_ = nullptr;  // into class_slots, whose entries stay where they are

  uint32_t object_depth_ = 0;
  uint64_t object_tag_offset_ = 0;  // where the object read_object last began, for naming it in a failure
};

// Always inline: out of line, its optional result went through memory at every object and stalled the reader.
[[gnu::always_inline]] inline std::optional<uint64_t> Archive::read_entity_header(V* record,
                                                                                  std::string_view* class_name) {
  const ArchiveObject container = read_object("CAttributeContainer");
  if (has_persistent_ids) {
    const uint8_t mask = cursor.byte();
    uint64_t id = 0;
    for (uint32_t bit = 0; bit < 8; ++bit) {
      if (mask & (1u << bit)) id |= static_cast<uint64_t>(cursor.byte()) << (8 * bit);
    }
    if (record) record->persistent_id = id;
  }
  if (class_name) *class_name = container.class_name;
  if (container.class_name.empty()) return std::nullopt;
  return container.slot;
}

// Collects one list of records while the objects read meanwhile collect theirs above it, and keeps it whole.
class ListBuilder {
 public:
  explicit ListBuilder(Archive& archive) : archive_(archive), start_(archive.list_scratch.size()) {}
  ~ListBuilder() { archive_.list_scratch.resize(start_); }
  ListBuilder(const ListBuilder&) = delete;
  ListBuilder& operator=(const ListBuilder&) = delete;

  void add(const V* record) { archive_.list_scratch.push_back(record); }
  RecordList keep() { return archive_.lists.keep(RecordList(archive_.list_scratch).subspan(start_)); }

 private:
  Archive& archive_;
  size_t start_;
};

// A list count behind the empty string that opens within 12 bytes of start; on success the cursor stands at the
// object tag after the count.
std::optional<uint32_t> find_list_count(Archive& archive, uint64_t start, uint32_t maximum);

// Reads the body of a new object of the class; throws std::runtime_error for a class without a reader.
// A failure inside an object's body, with the innermost object's class and the byte offset of its tag; what() is
// the cause's own text.
class LegacyObjectFailure : public std::runtime_error {
 public:
  LegacyObjectFailure(const std::string& cause, std::string_view class_name, uint64_t offset)
      : std::runtime_error(cause), class_name(class_name), offset(offset) {}
  std::string class_name;
  uint64_t offset = 0;
};

const V* read_legacy_entity(Archive& archive, std::string_view class_name, uint64_t slot);

}  // namespace openskp
