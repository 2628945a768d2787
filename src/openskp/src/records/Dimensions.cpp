// Linear dimensions found by their record's tag bytes.
#include "records/detail/Dimensions.h"

#include "records/detail/Anchors.h"
#include "records/detail/DrawingElements.h"

namespace openskp {
namespace {

// Turns dimension records into ScannedDimension values. One scan_dimensions searches the raw bytes
// for candidates and hands them to the other, which passes each matching payload to
// decode_dimension_payload; decode_dimension does the same for a single offset after checking it.
// A payload is a property list whose two anchors are resolved through the vertex positions and
// instance transforms, so both have to be filled beforehand. Without two resolved anchors there is
// no dimension; the remaining properties are optional.
constexpr uint16_t kFirstAnchor = 23501, kSecondAnchor = 23502, kVectorA = 23503, kVectorB = 23504, kOffsetKind = 23505,
                   kOffsetDistance = 23506, kElementData = 23000;

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 Scaled(const Vec3& v, double factor) {
  return {v[0] * factor, v[1] * factor, v[2] * factor};
}

// Reads dimension.offset and both vectors, so the caller sets those first. The vectors are not
// normalised: their length scales the result. With a = (1, 0, 0), b = (0, 1, 0) and offset 2, kind
// 1 gives (0, 0, 2) and kind 2 gives (0, -2, 0).
std::optional<Vec3> OffsetVector(const std::optional<std::vector<uint8_t>>& kind, const ScannedDimension& dimension) {
  if (!kind || kind->size() != 4 || !dimension.vector_a || !dimension.vector_b) return std::nullopt;
  switch (read_u32(*kind, 0)) {
    case 1:
      return Scaled(Cross(*dimension.vector_a, *dimension.vector_b), dimension.offset);
    case 2:
      return Scaled(*dimension.vector_b, -dimension.offset);
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<ScannedDimension> decode_dimension_payload(ByteSpan payload, const VertexPositions& vertices,
                                                         const InstanceTransforms& transforms) {
  const PropertyList properties = parse_property_list(payload);
  const auto start = resolve_anchor_point(find_property(properties, kFirstAnchor), vertices, transforms);
  const auto end = resolve_anchor_point(find_property(properties, kSecondAnchor), vertices, transforms);
  if (!start || !end) return std::nullopt;
  ScannedDimension dimension{.start = *start, .end = *end};
  if (const auto element = find_property(properties, kElementData)) {
    // With kThrows a layer id wider than eight bytes still goes to read_uint_le instead of being
    // left out.
    const DrawingElementData data = read_drawing_element(parse_property_list(*element), WideLayerId::kThrows);
    dimension.entity_id = data.entity_id;
    dimension.layer = data.layer;
    dimension.hidden = data.hidden;
  }
  dimension.vector_a = property_vec3(find_property(properties, kVectorA));
  dimension.vector_b = property_vec3(find_property(properties, kVectorB));
  // A distance of another size than eight bytes leaves the offset at its initial value.
  if (const auto distance = find_property(properties, kOffsetDistance); distance && distance->size() == 8) {
    dimension.offset = read_f64(*distance, 0);
  }
  dimension.offset_vector = OffsetVector(find_property(properties, kOffsetKind), dimension);
  return dimension;
}

std::optional<ScannedDimension> decode_dimension(ByteSpan model, uint64_t offset, const VertexPositions& vertices,
                                                 const InstanceTransforms& transforms) {
  // The check also proves that the header and payload fit in `model`, which the length read and
  // the subspan below depend on.
  if (!is_record_candidate(model, offset, kDimensionRecord)) return std::nullopt;
  const uint64_t length = read_u32(model, offset + 2);
  return decode_dimension_payload(model.subspan(offset + kRecordHeaderSize, length), vertices, transforms);
}

std::vector<ScannedDimension> scan_dimensions(ByteSpan model, const VertexPositions& vertices,
                                              const InstanceTransforms& transforms) {
  const CandidateKind kinds[] = {kDimensionRecord};
  // A candidate's kind is its index in `kinds`, so 0 selects the single entry.
  return scan_dimensions(model, find_record_candidates(model, kinds), 0, vertices, transforms);
}

std::vector<ScannedDimension> scan_dimensions(ByteSpan model, std::span<const RecordCandidate> records,
                                              size_t dimension_kind, const VertexPositions& vertices,
                                              const InstanceTransforms& transforms) {
  std::vector<ScannedDimension> dimensions;
  for (const RecordCandidate& record : records) {
    // The list may mix several kinds; dimension_kind is the dimension entry's index in the array
    // the search was given.
    if (record.kind != dimension_kind) continue;
    // The records must come from a search of this same `model`, as their offsets and lengths are
    // used unchecked here.
    const ByteSpan payload = model.subspan(record.offset + kRecordHeaderSize, record.length);
    if (auto dimension = decode_dimension_payload(payload, vertices, transforms)) {
      dimensions.push_back(std::move(*dimension));
    }
  }
  return dimensions;
}

RawDefinitionDimension to_definition_dimension(const ScannedDimension& dimension) {
  return {.text = dimension.text,
          .hidden = dimension.hidden,
          .start = dimension.start,
          .end = dimension.end,
          .offset = dimension.offset,
          .vector_a = dimension.vector_a,
          .vector_b = dimension.vector_b,
          .offset_vector = dimension.offset_vector,
          .layer = dimension.layer,
          .entity_id = dimension.entity_id};
}

}  // namespace openskp
