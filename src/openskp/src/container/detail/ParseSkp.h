// The parse driver: recognises an SKP file, opens its zip container, reads the materials and styles, walks the model
// data and reads the optional parts, then derives the lookup tables and supplies the defaults.
#pragma once

#include "openskp/ParseOptions.h"
#include "records/detail/ByteReads.h"
#include "records/detail/RawParsed.h"

namespace openskp {

// Fills `result`, which it first resets. Throws SkpParseError for a file it can't read (stage header, legacy_walk,
// zip_extract or tlv_walk); units, scenes, annotations and section planes that fail are logged and left out. Once
// the run's stop is asked for (parallel::StopRequested) it returns early with `result` partial, for the caller, which
// asks the stop again, to drop.
void parse_skp(RawParsed& result, ByteSpan bytes, const ParseOptions& options);

}  // namespace openskp
