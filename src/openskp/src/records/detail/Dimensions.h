// Linear dimensions, found by searching the model data for their record's tag bytes wherever they lie.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "records/detail/ByteReads.h"
#include "records/detail/Placements.h"
#include "records/detail/RawGeometry.h"
#include "records/detail/RecordCandidates.h"

namespace openskp {

// A dimension record (CC 5B) whose payload holds its two anchors (23501, 23502).
inline constexpr CandidateKind kDimensionRecord{{0xCC, 0x5B}, 23501, 23502};

// The dimension whose record starts at `offset`, when the record is a candidate and both anchors give a point. A
// layer id wider than 8 bytes throws std::overflow_error.
std::optional<ScannedDimension> decode_dimension(ByteSpan model, uint64_t offset, const VertexPositions& vertices,
                                                 const InstanceTransforms& transforms);

// The same for a payload already known to be a candidate's.
std::optional<ScannedDimension> decode_dimension_payload(ByteSpan payload, const VertexPositions& vertices,
                                                         const InstanceTransforms& transforms);

// Every dimension of the file in order of its offset, inside definitions or not, with anchors resolved through the
// given transforms.
std::vector<ScannedDimension> scan_dimensions(ByteSpan model, const VertexPositions& vertices,
                                              const InstanceTransforms& transforms);
// The same from the candidates already found for kinds where a dimension is kind `dimension_kind`.
std::vector<ScannedDimension> scan_dimensions(ByteSpan model, std::span<const RecordCandidate> records,
                                              size_t dimension_kind, const VertexPositions& vertices,
                                              const InstanceTransforms& transforms);

// The dimension as a drawing context holds it.
RawDefinitionDimension to_definition_dimension(const ScannedDimension& dimension);

}  // namespace openskp
