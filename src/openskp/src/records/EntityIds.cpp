// The ids that tie entity records to one another, and the byte ranges of the definition records.
#include "records/detail/EntityIds.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "records/detail/TopLevelRecords.h"

namespace openskp {
namespace {

// Extracts entity ids from headers, property lists and records, and uses them to locate definition
// records. definition_spans takes the records listed under the F901 lists, gets each one's id from
// record_entity_id and keeps those whose id the caller's predicate accepts.
constexpr uint16_t kEntityHeaderKey = 1500;
constexpr uint16_t kEntityIdKey = 1502;

// A number of 1 to 8 bytes.
std::optional<int64_t> ShortNumber(ByteSpan bytes, uint64_t offset, uint64_t length) {
  if (length < 1 || length > 8) return std::nullopt;
  return static_cast<int64_t>(read_uint_le(bytes, offset, length));
}

// The id is either the payload of a DE05 record or a DE05 record at the start of a DC05 payload.
std::optional<int64_t> DirectId(ByteSpan model, const RecordSpan& record) {
  const RecordTag tag = read_tag(model, record.offset);
  const uint64_t payload = record.offset + kRecordHeaderSize;
  if (tag == "DE05") return ShortNumber(model, payload, record.length);
  // The length test comes first so that the inner tag and length can be read and the subtraction
  // below can't wrap.
  if (tag == "DC05" && record.length >= kRecordHeaderSize && model[payload] == 0xDE && model[payload + 1] == 0x05) {
    const uint64_t inner = read_u32(model, payload + 2);
    if (inner <= record.length - kRecordHeaderSize) return ShortNumber(model, payload + kRecordHeaderSize, inner);
  }
  return std::nullopt;
}

bool HoldsNestedIds(RecordTag tag) {
  constexpr std::array<RecordTag, 7> kTags = {"8813", "D007", "8913", "8A13", "8B13", "8C13", "8D13"};
  return std::ranges::find(kTags, tag) != kTags.end();
}

}  // namespace

int64_t decode_entity_id(ByteSpan header) {
  const std::vector<uint8_t> id = entity_id_bytes(header);
  return static_cast<int64_t>(read_uint_le(id, 0, id.size()));
}

// A header that doesn't start with a DE05 record, or whose inner length overruns it, is taken
// whole as the id.
std::vector<uint8_t> entity_id_bytes(ByteSpan header) {
  if (header.size() >= kRecordHeaderSize && header[0] == 0xDE && header[1] == 0x05) {
    const uint64_t inner = read_u32(header, 2);
    if (inner <= header.size() - kRecordHeaderSize) {
      const auto id = header.subspan(kRecordHeaderSize, inner);
      return {id.begin(), id.end()};
    }
  }
  return {header.begin(), header.end()};
}

// Returns 0 for a missing header, a missing id or an id outside 1 to 8 bytes, so callers can't
// tell these from a stored 0.
int64_t drawing_element_id(const PropertyList& list) {
  const auto header = find_property(list, kEntityHeaderKey);
  if (!header) return 0;
  const auto id = find_property(parse_property_list(*header), kEntityIdKey);
  if (!id) return 0;
  return ShortNumber(*id, 0, id->size()).value_or(0);
}

std::optional<int64_t> record_entity_id(ByteSpan model, uint64_t begin, uint64_t end, uint32_t depth) {
  if (depth > kMaxIdDepth || end < begin + kRecordHeaderSize) return std::nullopt;
  const std::vector<RecordSpan> records = list_record_spans(model, begin + kRecordHeaderSize, end);
  for (const RecordSpan& record : records) {
    // The try sits inside the loop so that one unreadable record doesn't hide an id in a later
    // sibling.
    try {
      if (const auto id = DirectId(model, record)) return id;
    } catch (const std::out_of_range&) {  // a record that can't be decoded is passed over
    }
  }
  // Nested records are tried only when no direct child gave an id, so a direct id wins even over a
  // container that precedes it.
  for (const RecordSpan& record : records) {
    if (!HoldsNestedIds(read_tag(model, record.offset))) continue;
    const uint64_t record_end = record.offset + kRecordHeaderSize + record.length;
    if (const auto id = record_entity_id(model, record.offset, record_end, depth + 1)) return id;
  }
  return std::nullopt;
}

std::vector<DefinitionSpan> definition_spans(ByteSpan model, const std::function<bool(int64_t)>& is_definition) {
  std::vector<DefinitionSpan> spans;
  // Five bytes can't hold a record's two-byte tag and four-byte length.
  if (model.size() <= 5) return spans;
  for (const RecordSpan& list : top_level_records(model)) {
    if (read_tag(model, list.offset) != "F901") continue;
    for (const RecordSpan& record : listed_definitions(model, list)) {
      const uint64_t end = record.offset + kRecordHeaderSize + record.length;
      const auto id = record_entity_id(model, record.offset, end, 0);
      // The span runs from the record's tag to just past its payload. Records that share an id
      // each get a span.
      if (id && is_definition(*id)) spans.push_back({record.offset, end, *id});
    }
  }
  return spans;
}

}  // namespace openskp
