// Text labels and dimensions placed in the drawing context whose definition record holds them; those outside every
// definition belong to the model's root.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "records/detail/ByteReads.h"
#include "records/detail/Dimensions.h"
#include "records/detail/Placements.h"
#include "records/detail/RawParsed.h"
#include "records/detail/RecordCandidates.h"

namespace openskp {

// A text label record (F0 55) with its label (22001) and anchor (22004).
inline constexpr CandidateKind kTextLabelRecord{{0xF0, 0x55}, 22001, 22004};
// What the annotation scan searches for: text labels, then dimensions.
inline constexpr std::array<CandidateKind, 2> kAnnotationKinds{kTextLabelRecord, kDimensionRecord};
inline constexpr size_t kAnnotationDimensionKind = 1;

// Whether [begin, end) is exactly a sequence of records holding an instance path record (FE 53) at some level; at
// most 65 levels are looked into, counting from `depth`.
bool contains_instance_path(ByteSpan model, uint64_t begin, uint64_t end, uint32_t depth);

// The label record's payload decoded; the anchor resolves through the given transforms. A layer id wider than 8 bytes
// throws std::overflow_error.
RawText decode_text_label(ByteSpan payload, const VertexPositions& vertices, const InstanceTransforms& transforms);

// Appends the texts and dimensions of the model data to their definitions' contents (the root's for those outside
// every definition), in file order. A record inside a definition resolves an anchor that names an instance path
// through that definition's own placements, composed once per definition; one without a path takes the vertex as
// stored; a record outside takes `transforms`, the placements composed from the root. An exception (a layer id wider
// than 8 bytes) leaves the scan with the records before it stored.
void scan_annotations(ByteSpan model, const VertexPositions& vertices, const InstanceTransforms& transforms,
                      RawParsed& parsed);
// The same from find_record_candidates(model, kAnnotationKinds), found once for this and the dimension scan.
void scan_annotations(ByteSpan model, std::span<const RecordCandidate> records, const VertexPositions& vertices,
                      const InstanceTransforms& transforms, RawParsed& parsed);

}  // namespace openskp
