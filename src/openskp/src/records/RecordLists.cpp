// Flat lists of tag-length-value records and property lists.
#include "records/detail/RecordLists.h"

namespace openskp {

// Walks bytes as back-to-back records: a header with a tag and, at offset 2, a 32-bit length, then
// that many payload bytes. The span functions stop at the first record that runs past the range
// and return those before it; spans_fill tells a complete list from a cut one, and
// resume_after_overrun looks for the place where whole records start again. parse_property_list is
// stricter: one broken property empties the result.
std::vector<RecordSpan> list_record_spans(ByteSpan bytes, uint64_t begin, uint64_t end) {
  std::vector<RecordSpan> spans;
  if (end > bytes.size()) end = bytes.size();
  for (uint64_t at = begin; at <= end && end - at >= kRecordHeaderSize;) {
    const uint64_t length = read_u32(bytes, at + 2);
    if (length > end - at - kRecordHeaderSize) break;
    spans.push_back({at, length});
    at += kRecordHeaderSize + length;
  }
  return spans;
}

std::vector<RecordSpan> payload_records(ByteSpan bytes, const RecordSpan& record) {
  const uint64_t begin = record.offset + kRecordHeaderSize;
  return list_record_spans(bytes, begin, begin + record.length);
}

// Up to one byte less than a header may be left over. With 6-byte headers, a range 0 to 20 whose
// last record starts at 0 with length 10 is filled to 16, and the 4 spare bytes still count as
// filled.
bool spans_fill(const std::vector<RecordSpan>& spans, uint64_t begin, uint64_t end) {
  const uint64_t filled = spans.empty() ? begin : spans.back().offset + kRecordHeaderSize + spans.back().length;
  return end - filled < kRecordHeaderSize;
}

// Returns the first offset after the overrunning header from which a chain of records lands
// exactly on `end`, or `end` itself. `dead_ends` remembers offsets whose chain failed, indexed
// from `begin`, so it must be reused only with the same range.
uint64_t resume_after_overrun(ByteSpan bytes, uint64_t begin, uint64_t at, uint64_t end, DeadEnds& dead_ends) {
  if (end > bytes.size() || at < begin || at > end) return end;
  if (dead_ends.empty()) dead_ends.assign(end - begin, false);
  std::vector<uint64_t> path;
  for (uint64_t candidate = at + kRecordHeaderSize; candidate < end && end - candidate >= kRecordHeaderSize;
       ++candidate) {
    path.clear();
    uint64_t next = candidate;
    while (next != end && end - next >= kRecordHeaderSize && !dead_ends[next - begin]) {
      path.push_back(next);
      const uint64_t length = read_u32(bytes, next + 2);
      if (length > end - next - kRecordHeaderSize) break;
      next += kRecordHeaderSize + length;
    }
    if (next == end) return candidate;
    for (const uint64_t dead : path) dead_ends[dead - begin] = true;
  }
  return end;
}

std::vector<TlvRecord> split_records(ByteSpan bytes) {
  std::vector<TlvRecord> records;
  for (const RecordSpan& span : list_record_spans(bytes, 0, bytes.size())) {
    records.push_back({read_tag(bytes, span.offset), bytes.subspan(span.offset + kRecordHeaderSize, span.length)});
  }
  return records;
}

PropertyList parse_property_list(ByteSpan bytes) {
  PropertyList list;
  for (uint64_t at = 0; at < bytes.size();) {
    // A short tail, a zero key or an overlong value discards the properties already read too.
    if (bytes.size() - at < kRecordHeaderSize) return {};
    const uint16_t key = read_u16(bytes, at);
    const uint64_t length = read_u32(bytes, at + 2);
    if (key == 0 || length > bytes.size() - at - kRecordHeaderSize) return {};
    const auto value = bytes.subspan(at + kRecordHeaderSize, length);
    list.push_back({key, {value.begin(), value.end()}});
    at += kRecordHeaderSize + length;
  }
  return list;
}

// With duplicate keys the first one wins.
std::optional<std::vector<uint8_t>> find_property(const PropertyList& list, uint16_t key) {
  for (const Property& property : list) {
    if (property.key == key) return property.value;
  }
  return std::nullopt;
}

std::optional<std::array<double, 3>> property_vec3(const std::optional<std::vector<uint8_t>>& value) {
  if (!value || value->size() != 24) return std::nullopt;
  return std::array<double, 3>{read_f64(*value, 0), read_f64(*value, 8), read_f64(*value, 16)};
}

}  // namespace openskp
