// Attribute dictionaries: named maps from keys to typed values that the model, definitions, edges, faces and
// instances carry in their entity headers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "records/detail/ByteReads.h"
#include "records/detail/TlvTree.h"

namespace openskp {

struct ParsedAttribute {
  // Kind codes; 3 and 7 hold the same kind of number and are kept apart only by their code.
  static constexpr uint8_t kNone = 0, kText = 1, kInteger = 2, kNumber = 3, kPoint = 4, kList = 5, kBoolean = 6,
                           kNumber7 = 7;

  uint8_t kind = kNone;
  std::string text;
  int64_t int_value = 0;  // kInteger: sign-extended 32 bits; kBoolean: 0 or 1
  double number = 0.0;
  std::array<double, 3> point{};
  std::vector<ParsedAttribute> items;
  friend bool operator==(const ParsedAttribute&, const ParsedAttribute&) = default;
};

// Dictionary name -> key -> value; names and keys are the raw bytes of their records.
using AttributeDictionaries = std::map<std::string, std::map<std::string, ParsedAttribute>>;

bool is_attribute_container(RecordTag tag);

// Every dictionary anywhere in the bytes, each replacing one of the same name in `out`. Nesting deeper than 64
// levels throws SkpParseError "TLV records nest deeper than 64 levels" (stage tlv_walk) with the offset in `bytes`.
void extract_attribute_dictionaries(ByteSpan bytes, AttributeDictionaries& out);
// The value of one value container's payload [begin, end).
ParsedAttribute read_attribute_value(ByteSpan bytes, uint64_t begin, uint64_t end, uint32_t depth);
// The dictionaries in the entity headers of the first "8813" below a model or definition node.
void read_node_attributes(const TlvNode& node, AttributeDictionaries& out);

}  // namespace openskp
