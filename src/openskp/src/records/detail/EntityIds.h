// The ids that tie entity records to one another, and the byte ranges of the definition records with their ids, so
// a record can be placed in its definition by its offset alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "records/detail/ByteReads.h"
#include "records/detail/RecordLists.h"

namespace openskp {

// Ids are searched this many record levels down and no deeper.
inline constexpr uint32_t kMaxIdDepth = 24;

// The id bytes of an entity header payload: those of a "DE05" record that starts it and fits, else the whole payload.
std::vector<uint8_t> entity_id_bytes(ByteSpan header);

// The entity id bytes read as an unsigned little-endian number; more than 8 bytes throws std::overflow_error
// "varint exceeds 64 bits".
int64_t decode_entity_id(ByteSpan header);

// The id of a drawing element's property list, through its entity-header property; 0 when there is none.
int64_t drawing_element_id(const PropertyList& list);

// The id of the record at [begin, end): a "DE05" child, or a "DC05" child wrapping one, else the same search inside
// its context and element children, depth first.
std::optional<int64_t> record_entity_id(ByteSpan model, uint64_t begin, uint64_t end, uint32_t depth);

struct DefinitionSpan {
  uint64_t begin = 0;  // of the definition record's header in the model data
  uint64_t end = 0;    // one past its last byte
  int64_t definition_id = 0;
  friend bool operator==(const DefinitionSpan&, const DefinitionSpan&) = default;
};

// The definition records that the model data lists, in file order, those whose id `is_definition` knows.
std::vector<DefinitionSpan> definition_spans(ByteSpan model, const std::function<bool(int64_t)>& is_definition);

}  // namespace openskp
