// Attribute dictionaries.
#include "records/detail/Attributes.h"

#include <algorithm>

#include "openskp/ParseError.h"
#include "records/detail/RecordLists.h"

namespace openskp {
namespace {

// Turns the raw bytes of nested attribute records into named dictionaries of typed values. One
// walk goes down the containers looking for dictionary names, a second walk over the record that
// follows a name pairs keys with values, and a list value reads its items by recursion. Ranges are
// byte positions in one shared buffer, so they need no rebasing as the walks go deeper. A depth
// count passed down the recursion ends runaway nesting with a parse error.
struct Range {
  uint64_t begin;
  uint64_t end;
};

Range PayloadOf(const RecordSpan& record) {
  const uint64_t begin = record.offset + kRecordHeaderSize;
  return {begin, begin + record.length};
}

std::string TextOf(ByteSpan bytes, Range range) {
  return {bytes.begin() + static_cast<ptrdiff_t>(range.begin), bytes.begin() + static_cast<ptrdiff_t>(range.end)};
}

// The outermost call passes depth 0, and a depth equal to kMaxTlvDepth is still accepted. The tag
// only labels the error; it is the caller's fixed choice, not the tag found at the offset.
void RequireDepth(uint32_t depth, RecordTag tag, uint64_t offset) {
  if (depth > kMaxTlvDepth) {
    throw SkpParseError("TLV records nest deeper than 64 levels", ParseStage::tlv_walk, std::nullopt, std::nullopt,
                        tag.str(), offset);
  }
}

// Every entry below the range goes into the dictionary; each nested level starts without a key.
void ReadEntries(ByteSpan bytes, Range range, std::map<std::string, ParsedAttribute>& dictionary, uint32_t depth) {
  RequireDepth(depth, "B536", range.begin);
  // Holds the key still waiting for its value; other records may stand between the two without
  // losing it.
  std::string key;
  for (const RecordSpan& record : list_record_spans(bytes, range.begin, range.end)) {
    const RecordTag tag = read_tag(bytes, record.offset);
    const Range payload = PayloadOf(record);
    if (tag == "B636") {
      key = TextOf(bytes, payload);
    } else if (tag == "A438" && !key.empty()) {
      // A repeated key keeps its last value. The value counts its own nesting from 0, apart from
      // the depth of this walk.
      dictionary[key] = read_attribute_value(bytes, payload.begin, payload.end, 0);
      // Clearing the key stops a second A438 from overwriting this entry. Without a pending key,
      // an A438 falls through to the container test and is searched for entries instead.
      key.clear();
    } else if (is_attribute_container(tag)) {
      ReadEntries(bytes, payload, dictionary, depth + 1);
    }
  }
}

void ReadDictionaries(ByteSpan bytes, Range range, AttributeDictionaries& out, uint32_t depth) {
  RequireDepth(depth, "DD05", range.begin);
  const std::vector<RecordSpan> records = list_record_spans(bytes, range.begin, range.end);
  for (size_t i = 0; i < records.size(); ++i) {
    const RecordTag tag = read_tag(bytes, records[i].offset);
    if (tag == "B436") {
      std::map<std::string, ParsedAttribute> dictionary;
      // The record after the name is taken as the body whatever its tag; a name that comes last
      // gives an empty dictionary. The loop still visits the body next, so dictionaries named
      // inside it also get entries of their own in out.
      if (i + 1 < records.size()) ReadEntries(bytes, PayloadOf(records[i + 1]), dictionary, depth + 1);
      out[TextOf(bytes, PayloadOf(records[i]))] = std::move(dictionary);
    } else if (is_attribute_container(tag)) {
      ReadDictionaries(bytes, PayloadOf(records[i]), out, depth + 1);
    }
  }
}

}  // namespace

bool is_attribute_container(RecordTag tag) {
  constexpr std::array<RecordTag, 8> kTags = {"DD05", "B036", "B136", "B236", "B336", "B536", "A438", "AE38"};
  return std::ranges::find(kTags, tag) != kTags.end();
}

void extract_attribute_dictionaries(ByteSpan bytes, AttributeDictionaries& out) {
  ReadDictionaries(bytes, {0, bytes.size()}, out, 0);
}

// Only the first record in the range decides the value. An empty range, an unknown tag or a
// payload of the wrong size gives a default ParsedAttribute, not an error.
ParsedAttribute read_attribute_value(ByteSpan bytes, uint64_t begin, uint64_t end, uint32_t depth) {
  RequireDepth(depth, "A438", begin);
  const std::vector<RecordSpan> records = list_record_spans(bytes, begin, end);
  ParsedAttribute value;
  if (records.empty()) return value;
  const RecordTag tag = read_tag(bytes, records[0].offset);
  const Range payload = PayloadOf(records[0]);
  const uint64_t size = records[0].length;
  if (tag == "AD38") {
    value.kind = ParsedAttribute::kText;
    value.text = TextOf(bytes, payload);
  } else if (tag == "A738" && size == 4) {
    value.kind = ParsedAttribute::kInteger;
    value.int_value = static_cast<int32_t>(read_u32(bytes, payload.begin));
  } else if ((tag == "A938" || tag == "AF38") && size == 8) {
    value.kind = tag == "A938" ? ParsedAttribute::kNumber : ParsedAttribute::kNumber7;
    value.number = read_f64(bytes, payload.begin);
  } else if ((tag == "B438" || tag == "B538") && size == 24) {
    value.kind = ParsedAttribute::kPoint;
    for (size_t axis = 0; axis < 3; ++axis) value.point[axis] = read_f64(bytes, payload.begin + 8 * axis);
  } else if (tag == "AA38" && size == 1) {
    value.kind = ParsedAttribute::kBoolean;
    value.int_value = bytes[payload.begin] != 0 ? 1 : 0;
  } else if (tag == "AE38") {
    value.kind = ParsedAttribute::kList;
    for (const RecordSpan& item : list_record_spans(bytes, payload.begin, payload.end)) {
      if (read_tag(bytes, item.offset) != "A438") continue;
      const Range item_payload = PayloadOf(item);
      // An item whose value is not recognised is still added as a default value, so later items
      // keep their positions.
      value.items.push_back(read_attribute_value(bytes, item_payload.begin, item_payload.end, depth + 1));
    }
  }
  return value;
}

void read_node_attributes(const TlvNode& node, AttributeDictionaries& out) {
  const TlvNode* context = find_descendant(node, "8813");
  if (!context) return;
  // Only direct D007 children and their direct DC05 children are read, so headers of elements
  // deeper down do not mix into this node's attributes.
  for (const TlvNode& element : context->children) {
    if (element.tag != "D007") continue;
    for (const TlvNode& header : element.children) {
      if (header.tag == "DC05") extract_attribute_dictionaries(header.payload, out);
    }
  }
}

}  // namespace openskp
