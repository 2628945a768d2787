// The reader of SKP files in the older single-file format: the whole file to the parsed document that the zip-based
// reader also produces.
#pragma once

#include "openskp/ParseOptions.h"
#include "records/detail/RawParsed.h"

namespace openskp {

// Every failure leaves as SkpParseError at stage legacy_walk with the failure as cause: "the older-format model data is
// damaged: <cause>", and " in the <object kind> at byte <offset>" when it arose inside an object ("in the edge at byte
// 4242"). The component definitions go to `definitions` as read, or, `assembled`, to `assembled_definitions` as
// the document holds them (their layer references resolved), each assembled on the worker that read it.
RawParsed walk_legacy_archive(ByteSpan bytes, const ParseOptions& options, bool assembled = false);

}  // namespace openskp
