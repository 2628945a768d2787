// Which records of the model data the walk takes one at a time.
#pragma once

#include <vector>

#include "records/detail/ByteReads.h"
#include "records/detail/RecordLists.h"

namespace openskp {

// Throws SkpParseError (stage tlv_walk, with the record's tag and offset) when a top-level record declares more bytes
// than remain; a tail shorter than a record header is ignored.
void check_top_level_framing(ByteSpan model);

// The top-level records (those inside a lone "F401" wrapper instead), with every "F901" record replaced by the
// definitions ("7C15") on its path "7017", "7117" when that path holds any.
std::vector<RecordSpan> list_walk_records(ByteSpan model);

}  // namespace openskp
