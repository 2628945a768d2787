// Flat lists of tag-length-value records (a 2-byte tag, a 32-bit little-endian length, the payload) and the property
// lists that most leaf payloads hold. None of them fails on a short or overrunning tail: the list just ends there.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/detail/ByteReads.h"

namespace openskp {

inline constexpr uint64_t kRecordHeaderSize = 6;

// A record's place in the buffer: its header starts at offset, its payload is the length bytes after the header.
struct RecordSpan {
  uint64_t offset = 0;
  uint64_t length = 0;
  friend bool operator==(const RecordSpan&, const RecordSpan&) = default;
};

// The records following one another from begin, up to the first that doesn't fit before end.
std::vector<RecordSpan> list_record_spans(ByteSpan bytes, uint64_t begin, uint64_t end);
// The records of a record's payload.
std::vector<RecordSpan> payload_records(ByteSpan bytes, const RecordSpan& record);
// Whether the records fill [begin, end) but for a tail shorter than a record header.
bool spans_fill(const std::vector<RecordSpan>& spans, uint64_t begin, uint64_t end);

// Offsets of a level (from its first byte) from which whole records were found not to follow one another to its end.
// Kept across the overruns of one level, so that finding where records resume takes time in the level's size.
using DeadEnds = std::vector<bool>;

// Where the records of the level [begin, end) resume after the record at `at`, which claims more bytes than the level
// holds: the first offset past that record's header from which whole records follow one another to `end` exactly, or
// `end` when none does. A record's own payload resumes when only its length is wrong: its records then stand in the
// level.
uint64_t resume_after_overrun(ByteSpan bytes, uint64_t begin, uint64_t at, uint64_t end, DeadEnds& dead_ends);

// The payload lies in the bytes given to split_records, which must outlive the record.
struct TlvRecord {
  RecordTag tag;
  ByteSpan payload;
};

// The records of a payload, one level only.
std::vector<TlvRecord> split_records(ByteSpan bytes);

// A property's key is its two tag bytes read little-endian.
struct Property {
  uint16_t key = 0;
  std::vector<uint8_t> value;
  friend bool operator==(const Property&, const Property&) = default;
};
using PropertyList = std::vector<Property>;

// Empty as a whole unless the properties fill the bytes exactly, each with a non-zero key.
PropertyList parse_property_list(ByteSpan bytes);
// The value of the first property with the key.
std::optional<std::vector<uint8_t>> find_property(const PropertyList& list, uint16_t key);
// Three doubles from a value of exactly 24 bytes.
std::optional<std::array<double, 3>> property_vec3(const std::optional<std::vector<uint8_t>>& value);

}  // namespace openskp
