// Section planes, held per drawing context by a "8813" record directly in the definition record's payload or in the
// model's own "F601" record.
#pragma once

#include <cstdint>

#include "records/detail/ByteReads.h"
#include "records/detail/RawGeometry.h"
#include "records/detail/RawParsed.h"

namespace openskp {

// Appends the section planes of the holders that are direct records of [begin, end), in file order.
void scan_section_plane_range(ByteSpan model, uint64_t begin, uint64_t end, GeometryBuilder& contents);

// Appends the section planes of every listed definition, then those of the model's root.
void scan_section_planes(ByteSpan model, RawParsed& parsed);

}  // namespace openskp
