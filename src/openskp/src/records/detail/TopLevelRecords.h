// Which records of the model data the walk takes one at a time.
#pragma once

#include <vector>

#include "records/detail/ByteReads.h"
#include "records/detail/RecordLists.h"

namespace openskp {

// Throws SkpParseError (stage tlv_walk, with the record's tag and offset) when a top-level record declares more bytes
// than remain; a tail shorter than a record header is ignored.
void check_top_level_framing(ByteSpan model);

// The top-level records, or those inside the wrapper when a lone "F401" record is all there is.
std::vector<RecordSpan> top_level_records(ByteSpan model);
// The definitions ("7C15") on the path "7017", "7117" of a definition list ("F901"); none when the path is incomplete
// or damaged: a record on it that runs past its container, or one of another tag that shows a definition.
std::vector<RecordSpan> listed_definitions(ByteSpan model, const RecordSpan& list);
// Whether a record's payload shows a definition whatever its tag: its contents ("F601") and its name or GUID.
bool shows_definition(ByteSpan payload);
// The top-level records with every definition list replaced by its definitions when it lists any.
std::vector<RecordSpan> list_walk_records(ByteSpan model);

}  // namespace openskp
