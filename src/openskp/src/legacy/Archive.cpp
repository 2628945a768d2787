// The object protocol: tags, slot numbering, object lists and the probes that recover layouts.
#include "legacy/detail/Archive.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "foundation/text/Utf8.h"

namespace openskp {
namespace {

// Counts the nesting of object bodies for the lifetime of one body.
class DepthGuard {
 public:
  // When the limit is passed, the count is put back by hand before the throw, because a destructor
  // doesn't run for an object whose constructor threw.
  DepthGuard(uint32_t& depth) : depth_(depth) {
    if (++depth_ > kMaxObjectDepth) {
      --depth_;
      throw std::runtime_error("legacy objects nest deeper than 256 levels");
    }
  }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  uint32_t& depth_;
};

}  // namespace

void throw_legacy_truncated() {
  throw std::out_of_range("legacy archive truncated");
}

// The range is checked first, so the comparison never reads past the end; a text that doesn't fit
// is simply not there.
bool text_at(ByteSpan data, uint64_t pos, std::string_view text) {
  return bytes_fit(data, pos, text.size()) && std::memcmp(data.data() + pos, text.data(), text.size()) == 0;
}

bool string_prefix_at(ByteSpan data, uint64_t pos) {
  return bytes_fit(data, pos, 3) && data[pos] == 0xFF && data[pos + 1] == 0xFE && data[pos + 2] == 0xFF;
}

void R::skip(uint64_t n) {
  if (!bytes_fit(data, pos, n)) throw_legacy_truncated();
  pos += n;
}

// The offset counts from the cursor, which stays where it is, so callers can look ahead before
// choosing a layout.
bool R::string_prefix_at(uint64_t offset) const {
  return openskp::string_prefix_at(data, pos + offset);
}

// Checks the whole range before copying, so the cursor moves by all n bytes or, on a throw, not at
// all.
std::vector<uint8_t> read_bytes(R& cursor, uint64_t n) {
  if (!bytes_fit(cursor.data, cursor.pos, n)) throw_legacy_truncated();
  const auto begin = cursor.data.begin() + static_cast<ptrdiff_t>(cursor.pos);
  std::vector<uint8_t> bytes(begin, begin + static_cast<ptrdiff_t>(n));
  cursor.pos += n;
  return bytes;
}

std::string read_utf16_text(ByteSpan data, uint64_t offset, uint64_t count) {
  // Halving the bytes that remain, rather than doubling count, keeps a huge count from overflowing
  // past the check.
  if (offset > data.size() || (data.size() - offset) / 2 < count) {
    throw std::out_of_range("legacy UTF-16 string truncated");
  }
  std::string text;
  for (uint64_t i = 0; i < count; ++i) {
    const uint32_t unit = read_u16(data, offset + 2 * i);
    // A high surrogate joins the next unit only when that is a low one: 0xD83D and 0xDE00 give
    // 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The extra step of i keeps the low unit from being
    // read again.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
      const uint32_t low = read_u16(data, offset + 2 * (i + 1));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A surrogate without its partner becomes U+FFFD, and the unit after it is still decoded on
    // its own.
    AppendUtf8(text, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
  }
  return text;
}

namespace {

// The code-unit count of the string record at the cursor, which moves to its first unit.
uint64_t StringRecordLength(R& cursor) {
  if (!cursor.string_prefix_at()) throw std::runtime_error("expected legacy string record");
  cursor.pos += 3;
  // The length widens in steps: up to 254 it is the byte itself, 0xFF says that 16 bits follow,
  // and 0xFFFF there says that 32 bits follow. A length of 300 is thus 0xFF and then 300 in 16
  // bits.
  uint64_t length = cursor.byte();
  if (length == 0xFF) {
    length = cursor.u16();
    if (length == 0xFFFF) length = cursor.u32();
  }
  return length;
}

}  // namespace

std::string read_string_record(R& cursor) {
  const uint64_t length = StringRecordLength(cursor);
  std::string text = read_utf16_text(cursor.data, cursor.pos, length);
  // The length counts UTF-16 units of two bytes, not characters.
  cursor.pos += 2 * length;
  return text;
}

// Ends at the same position as read_string_record and refuses the same overlong lengths, but
// decodes nothing.
void skip_string_record(R& cursor) {
  const uint64_t length = StringRecordLength(cursor);
  if (cursor.remaining() / 2 < length) throw std::out_of_range("legacy UTF-16 string truncated");
  cursor.pos += 2 * length;
}

// Reads a reference in its short or long form and moves pos past it. None stands for the null tag;
// a tag that would start a new object throws, since this function has no archive to read a body
// with.
std::optional<uint64_t> read_entity_ref(ByteSpan data, uint64_t& pos) {
  if (!bytes_fit(data, pos, 2)) throw std::runtime_error("legacy archive truncated");
  const uint16_t tag = read_u16(data, pos);
  pos += 2;
  if (tag == kNullTag) return std::nullopt;
  if (tag == kLongTag) {
    if (!bytes_fit(data, pos, 4)) throw std::runtime_error("legacy archive truncated");
    const uint32_t value = read_u32(data, pos);
    pos += 4;
    if (value & kLongClassBit) throw std::runtime_error("entity ref is a new object");
    return value;
  }
  if (tag & kClassBit) throw std::runtime_error("entity ref is a new object");
  return tag;
}

// Layout: one lead reference, then two paths, each a 32-bit count followed by that many elements.
// An element is either a reference or a whole object stored in place, whose length only
// read_inline can tell.
ConnectionPaths read_connection_paths(ByteSpan data, uint64_t start, const InlineObjectReader& read_inline) {
  ConnectionPaths result;
  uint64_t pos = start;
  result.lead = read_entity_ref(data, pos);
  for (size_t path = 0; path < 2; ++path) {
    if (!bytes_fit(data, pos, 4)) throw std::runtime_error("legacy archive truncated");
    const uint32_t count = read_u32(data, pos);
    pos += 4;
    if (count > kMaxPathLength) throw std::runtime_error("implausible dimension path length");
    for (uint32_t i = 0; i < count; ++i) {
      if (!bytes_fit(data, pos, 2)) throw std::runtime_error("legacy archive truncated");
      const uint16_t tag = read_u16(data, pos);
      bool is_inline = (tag & kClassBit) != 0;
      // In the long form the class bit sits in the 32-bit value behind the tag, so six bytes must
      // be there to tell an inline object from a reference.
      if (tag == kLongTag) {
        if (!bytes_fit(data, pos, 6)) throw std::runtime_error("legacy archive truncated");
        is_inline = (read_u32(data, pos + 2) & kLongClassBit) != 0;
      }
      if (is_inline) {
        // An empty reader will do as long as the paths hold references only.
        if (!read_inline) throw std::runtime_error("bad function call");
        const auto [slot, end] = read_inline(pos);
        result.paths[path].push_back(slot);
        // The reader consumed the object from its tag on, so the walk resumes at the end it
        // reports.
        pos = end;
      } else {
        // A null reference stays in the path as an empty entry, which keeps the path and its
        // inline flags the same length.
        result.paths[path].push_back(read_entity_ref(data, pos));
      }
      result.inline_flags[path].push_back(is_inline);
    }
  }
  result.end_offset = pos;
  return result;
}

// A slot above 0x7FFF leaves no room for the class bit in a 16-bit tag, so it is looked for as the
// long tag and a 32-bit value. Slot 5 is matched as 5 | kClassBit in two bytes.
bool is_class_ref_to(ByteSpan data, uint64_t pos, uint64_t class_slot) {
  if (class_slot > 0x7FFF) {
    return bytes_fit(data, pos, 6) && read_u16(data, pos) == kLongTag &&
           read_u32(data, pos + 2) == (static_cast<uint32_t>(class_slot) | kLongClassBit);
  }
  return bytes_fit(data, pos, 2) && read_u16(data, pos) == (class_slot | kClassBit);
}

// Peeks at two 32-bit fields, at offsets 16 and 20, without moving a cursor. Text relies on the
// answer to decide whether a connection block comes before its delimiter search.
bool has_text_connection(ByteSpan data, uint64_t pos) {
  if (!bytes_fit(data, pos, 24) || read_u32(data, pos + 20) != 4) return false;
  const uint32_t kind = read_u32(data, pos + 16);
  return kind >= 2 && kind <= 15;
}

std::optional<uint64_t> find_empty_list(ByteSpan data, uint64_t start) {
  if (!bytes_fit(data, start, 4)) return std::nullopt;
  for (uint64_t k = start; k <= start + 11 && bytes_fit(data, k, 4); ++k) {
    // The first string prefix within twelve bytes decides: if its string isn't empty or the 17
    // bytes after it aren't all zero, the search gives up instead of trying later positions.
    if (!string_prefix_at(data, k)) continue;
    if (data[k + 3] != 0 || !bytes_fit(data, k + 4, 17)) return std::nullopt;
    const auto zeros = data.subspan(k + 4, 17);
    if (std::ranges::any_of(zeros, [](uint8_t b) { return b != 0; })) return std::nullopt;
    // The zeros run from k + 4 to k + 20, so the result points at the last four of them, where a
    // 32-bit count reads as 0.
    return k + 17;
  }
  return std::nullopt;
}

// Returns a view of the key held in the table, because the argument dies on return. A name filed
// again keeps its key and moves to the new slot.
std::string_view file_class_slot(ClassSlots& class_slots, std::string name, uint64_t slot) {
  const auto named = class_slots.insert_or_assign(std::move(name), slot).first;
  return named->first;
}

uint64_t LegacySlotTable::add_slot(SlotEntry entry) {
  const uint64_t slot = (*next_slot)++;
  (*slots)[slot] = std::move(entry);
  return slot;
}

// Numbering starts at base. read_back_ref takes an unfilled slot below slot_base for an object
// from before the model, and one at or above it for an error.
Archive::Archive(ByteSpan data, uint64_t start, int32_t major_version, uint64_t base)
    : cursor{data, start},
      version(major_version),
      has_persistent_ids(major_version >= 17),
      next_slot(base),
      slot_base(base),
      slots(base) {}

// The tag decides among a class declaration with its first object, an object of a known class, a
// back-reference and null. Classes and objects share one numbering, so a declaration met at
// next_slot 40 makes the class slot 40 and its object slot 41.
ArchiveObject Archive::read_object(std::string_view expected) {
  // Noted before the tag is consumed, so that a failure in the body can name where the object
  // began.
  object_tag_offset_ = cursor.pos;
  const uint16_t tag = cursor.u16();
  // The declaration tag has the class bit set as well, so it must be tested before the class
  // reference below.
  if (tag == kDeclarationTag) {
    const uint16_t schema = cursor.u16();
    const uint16_t length = cursor.u16();
    if (length > kMaxClassNameLength) throw std::runtime_error("implausible legacy class name");
    const std::vector<uint8_t> name_bytes = read_bytes(cursor, length);
    // The name is filed under next_slot before add_slot hands out that very number; swapping the
    // two would file it one too high.
    const std::string_view name =
        file_class_slot(class_slots, std::string(name_bytes.begin(), name_bytes.end()), next_slot);
    add_slot({.is_class = true, .class_name = name, .schema = schema, .object = nullptr});
    return read_new_object(name);
  }
  if (tag == kLongTag) {
    const uint32_t value = cursor.u32();
    if (value & kLongClassBit) return read_class_ref(value & ~kLongClassBit, expected);
    return read_back_ref(value);
  }
  if (tag == kNullTag) return {};
  if (tag & kClassBit) return read_class_ref(tag & 0x7FFF, expected);
  return read_back_ref(tag);
}

ArchiveObject Archive::read_class_ref(uint64_t slot, std::string_view expected) {
  SlotEntry* found = slots.find(slot);
  // An unknown slot is accepted only when the caller names the class it expects, and is then filed
  // under that name for later references and probes. For a known slot the recorded class wins, and
  // expected isn't compared.
  if (!found) {
    if (expected.empty()) throw std::runtime_error("unknown legacy class slot");
    const std::string_view name = file_class_slot(class_slots, std::string(expected), slot);
    found = &(slots[slot] = SlotEntry{.is_class = true, .class_name = name});
  }
  if (!found->is_class) throw std::runtime_error("class ref points to object");
  return read_new_object(found->class_name);
}

// Turns a file's slot number into ours by the last reserved range that starts at or before it.
// With three slots reserved from 100, slot 99 stays 99, slots 100 to 102 have no object, and 103
// becomes 100.
std::optional<uint64_t> Archive::map_reserved_back_ref(uint64_t file_slot) const {
  const auto after = std::ranges::upper_bound(reserved_ranges, file_slot, {}, &ReservedRange::start);
  if (after == reserved_ranges.begin()) return file_slot;
  const ReservedRange& range = *std::prev(after);
  if (file_slot - range.start < range.length) return std::nullopt;
  return file_slot - range.shift_through;
}

ArchiveObject Archive::read_back_ref(uint64_t file_slot) {
  uint64_t internal = file_slot;
  if (!maps_to_itself(file_slot)) {
    const std::optional<uint64_t> mapped = map_reserved_back_ref(file_slot);
    // A reference into a reserved range gives a null object under the file's own number, not an
    // error.
    if (!mapped) return {.object = nullptr, .class_name = "reserved", .slot = file_slot};
    internal = *mapped;
  }
  if (const SlotEntry* found = slots.find(internal)) {
    if (found->is_class) throw std::runtime_error("legacy backref to class");
    // An object that refers to itself, or to one around it, gets the right slot here but not yet a
    // record: that is entered only once the body has been read.
    return {.object = found->object, .class_name = found->class_name, .slot = internal};
  }
  if (internal >= slot_base) throw std::runtime_error("legacy backref to unknown slot");
  return {.object = nullptr, .class_name = "premodel", .slot = internal};
}

uint64_t Archive::add_slot(SlotEntry entry) {
  const uint64_t slot = next_slot++;
  slots[slot] = std::move(entry);
  return slot;
}

ArchiveObject Archive::read_new_object(std::string_view class_name) {
  // Copied now, since reading nested objects overwrites object_tag_offset_.
  const uint64_t tag_offset = object_tag_offset_;
  const DepthGuard depth(object_depth_);
  // The object takes its number before its body is read, so the objects inside it number after it,
  // as the references in the file expect.
  const uint64_t slot = add_slot({.is_class = false, .class_name = class_name});
  const V* record = nullptr;
  try {
    record = read_legacy_entity(*this, class_name, slot);
  } catch (const LegacyObjectFailure&) {
    throw;
  } catch (const std::exception& error) {
    throw LegacyObjectFailure(error.what(), class_name, tag_offset);
  }
  slots[slot].object = record;
  if (class_name == "CText" || class_name == "CDimensionLinear") {
    // next_slot has by now passed the objects nested in the annotation, so a gap reserved later
    // starts right behind them.
    annotation_end_slot = next_slot;
    annotation_pending = true;
  }
  return {.object = record, .class_name = class_name, .slot = slot};
}

void Archive::reserve_slots_after_annotation(uint64_t gap) {
  // Ranges are kept in the file's numbering, so the shift so far is added to our slot. If 3 slots
  // were reserved before and the annotation ends at our slot 110, a gap of 2 starts at 113 and
  // brings the shift to 5, so file slot 115 maps to 110.
  const uint64_t start = slot_shift + annotation_end_slot;
  reserved_ranges.push_back({.start = start, .length = gap, .shift_through = slot_shift + gap});
  slot_shift += gap;
  annotation_pending = false;
  // The innermost open list counts the gap, which makes read_object_list tolerate a failure from
  // there on.
  if (!gap_counts.empty()) ++gap_counts.back();
}

void Archive::pop_list_scope() {
  gap_counts.pop_back();
  pending_slots.pop_back();
}

// Reads up to count objects. Pending slots are objects that connection paths stored inline while
// this list was open; they count towards it even if no element refers to them. A strict list
// throws on a bad element until a gap has been reserved in it; a lenient one keeps what it has.
std::vector<ArchiveObject> Archive::read_object_list(uint32_t count, bool lenient) {
  gap_counts.push_back(0);
  pending_slots.emplace_back();
  // Closes the list's scope on every way out, exceptions included, so that gaps and pending slots
  // never land in the wrong list.
  struct ScopeCloser {
    Archive& archive;
    ~ScopeCloser() { archive.pop_list_scope(); }
  } closer{*this};

  const ByteSpan bytes = data();
  std::vector<ArchiveObject> result;
  while (result.size() < count) {
    const uint64_t start = cursor.pos;
    std::vector<uint64_t>& pending = pending_slots.back();
    // With 8 of 10 objects read and 2 pending, the list is already full: reading on is right only
    // if the next element is a reference to one of those two, and anything else belongs to what
    // follows the list.
    if (!pending.empty() && result.size() + pending.size() >= count) {
      // Only a back-reference to a pending object may go on.
      if (!bytes_fit(bytes, start, 2)) break;
      const uint16_t tag = read_u16(bytes, start);
      if (tag == kNullTag || (tag & kClassBit)) break;
      uint64_t file_slot = tag;
      if (tag == kLongTag) {
        if (!bytes_fit(bytes, start, 6)) break;
        const uint32_t value = read_u32(bytes, start + 2);
        if (value & kLongClassBit) break;
        file_slot = value;
      }
      const std::optional<uint64_t> internal = map_back_ref(file_slot);
      if (!internal || std::ranges::find(pending, *internal) == pending.end()) break;
    }
    const bool guarded = !lenient && gap_counts.back() > 0;
    // This is how a definition goes on after its entities: a relationship count of 0 in four
    // bytes, two more bytes and a 16-byte GUID put the name's string prefix at offset 22. Without
    // the test the zeros would be read as list elements.
    if (guarded && bytes_fit(bytes, start, 25) && read_u32(bytes, start) == 0 && bytes[start + 22] == 0xFF &&
        bytes[start + 23] == 0xFE && bytes[start + 24] == 0xFF) {
      break;
    }
    try {
      ArchiveObject element = read_object();
      // Asks for back() again instead of using the reference above, because nested lists opened by
      // read_object may have made pending_slots reallocate.
      std::erase(pending_slots.back(), element.slot);
      result.push_back(std::move(element));
    } catch (const std::exception&) {
      if (!lenient && !guarded) throw;
      // The cursor returns to the start of the failed element, so the caller continues from a
      // known place.
      cursor.pos = start;
      if (lenient) list_failed = true;
      break;
    }
  }
  // Pending objects that no element referred to fill the places left, up to count.
  for (const uint64_t slot : pending_slots.back()) {
    if (result.size() >= count) break;
    const SlotEntry& entry = slots[slot];
    result.push_back({.object = entry.object, .class_name = entry.class_name, .slot = slot});
  }
  if (lenient && list_failed) {
    // Each gap stands for one listed element: of 20 announced with 12 read and 1 gap, 7 are
    // missing.
    const int64_t gaps = std::max<int32_t>(gap_counts.back(), 0);
    const int64_t missing = static_cast<int64_t>(count) - static_cast<int64_t>(result.size()) - gaps;
    missing_count = missing > 0 ? static_cast<uint64_t>(missing) : 0;
  }
  return result;
}

// Looks for a list's count behind an empty string, judging each candidate by the tag after it. On
// success the cursor stands at the first element's tag; otherwise it hasn't moved.
std::optional<uint32_t> find_list_count(Archive& archive, uint64_t start, uint32_t maximum) {
  const ByteSpan data = archive.data();
  std::optional<uint64_t> prefix;
  for (uint64_t i = start; i < start + 12 && bytes_fit(data, i, 4); ++i) {
    if (string_prefix_at(data, i)) {
      prefix = i;
      break;
    }
  }
  if (!prefix || data[*prefix + 3] != 0) return std::nullopt;
  const uint64_t base = *prefix + 4;
  // Candidates lie four bytes apart, at offsets 1, 5 and so on up to 29 behind the empty string.
  for (uint64_t k = 1; k <= 29; k += 4) {
    const uint64_t p = base + k;
    if (!bytes_fit(data, p, 4)) return std::nullopt;
    const uint32_t count = read_u32(data, p);
    if (count < 1 || count > maximum || !bytes_fit(data, p, 6)) continue;
    const uint16_t tag = read_u16(data, p + 4);
    bool plausible = tag == kNullTag || tag == kLongTag || tag == kDeclarationTag;
    // A back-reference is believable only below next_slot, a class reference only if its slot
    // already holds a class.
    if (!(tag & kClassBit)) {
      plausible = plausible || tag < archive.next_slot;
    } else if (const SlotEntry* found = archive.slots.find(tag & 0x7FFF)) {
      plausible = plausible || found->is_class;
    }
    if (!plausible) continue;
    archive.cursor.pos = p + 4;
    return count;
  }
  return std::nullopt;
}

bool Archive::is_layer_object_at(uint64_t pos, bool any_class_ref) const {
  const ByteSpan bytes = data();
  if (!bytes_fit(bytes, pos, 2)) return false;
  const uint16_t tag = read_u16(bytes, pos);
  // A declaration holds its tag, a 16-bit schema and the name's length before the name, hence the
  // length at offset 4 and the name at 6.
  if (tag == kDeclarationTag && bytes_fit(bytes, pos, 12) && read_u16(bytes, pos + 4) == 6 &&
      text_at(bytes, pos + 6, "CLayer")) {
    return true;
  }
  if (const auto layer = class_slots.find("CLayer"); layer != class_slots.end()) {
    if (is_class_ref_to(bytes, pos, layer->second)) return true;
  }
  return any_class_ref && tag >= kClassBit && tag != kDeclarationTag;
}

void Archive::read_layer_run(std::vector<uint64_t>* slot_list, LayerList* layer_list, bool any_class_ref) {
  // Null tags between layers are passed over, and the run ends at the first tag that isn't a
  // layer's, which stays unread for the caller.
  while (cursor.remaining() >= 2) {
    if (read_u16(data(), cursor.pos) == kNullTag) {
      cursor.pos += 2;
      continue;
    }
    if (!is_layer_object_at(cursor.pos, any_class_ref)) return;
    const ArchiveObject layer = read_object("CLayer");
    if (!layer.object) continue;
    if (slot_list) slot_list->push_back(layer.slot);
    if (layer_list) layer_list->emplace_back(layer.slot, layer.object);
  }
}

// Returns true when the record connects to nothing: no lead and two empty paths. Inline objects
// are read through this archive and so take slots in order.
bool Archive::connection_paths() {
  const ConnectionPaths record = read_connection_paths(data(), cursor.pos, [this](uint64_t pos) {
    cursor.pos = pos;
    const ArchiveObject object = read_object();
    return std::pair{object.slot, cursor.pos};
  });
  // References were read through a local position, so the cursor has to be brought to the end of
  // the record here.
  cursor.pos = record.end_offset;
  if (!pending_slots.empty()) {
    for (size_t path = 0; path < 2; ++path) {
      // Only the first element of each path, and only if stored inline, becomes pending in the
      // list being read.
      if (!record.paths[path].empty() && record.inline_flags[path].front()) {
        pending_slots.back().push_back(*record.paths[path].front());
      }
    }
  }
  return !record.lead && record.paths[0].empty() && record.paths[1].empty();
}

}  // namespace openskp
