// Text labels and dimensions by definition.
#include "records/detail/Annotations.h"

#include <algorithm>

#include "records/detail/Anchors.h"
#include "records/detail/Dimensions.h"
#include "records/detail/DrawingElements.h"
#include "records/detail/EntityIds.h"

namespace openskp {
namespace {

// Decodes the text and dimension records of a model and files each under the definition whose span
// holds it, or under the root. The owner also decides which placements an anchor is resolved with:
// the caller's for the root, none for a plain record in a definition, and freshly composed ones
// when such a record carries an instance path. Definitions and vertex positions must therefore be
// parsed before the scan.
constexpr uint32_t kMaxInstancePathDepth = 65;
constexpr uint16_t kInstancePathRecord = 21502;
constexpr uint16_t kLabel = 22001, kScreenX = 22002, kScreenY = 22003, kLabelAnchor = 22004, kTextPoint = 22005,
                   kStyle = 22010, kLeader = 22012, kKind = 22013;

// A value of another size counts as absent, so the caller's default applies instead of a partial
// read.
std::optional<uint32_t> Exact32(const std::optional<std::vector<uint8_t>>& value) {
  if (!value || value->size() != 4) return std::nullopt;
  return read_u32(*value, 0);
}

std::optional<double> ExactDouble(const std::optional<std::vector<uint8_t>>& value) {
  if (!value || value->size() != 8) return std::nullopt;
  return read_f64(*value, 0);
}

// The definition span holding the offset. Definition records are siblings in their lists and the lists are distinct
// top-level records, so the spans are disjoint and in ascending order.
const DefinitionSpan* OwnerOf(const std::vector<DefinitionSpan>& spans, uint64_t offset) {
  // The span before the first one that begins after the offset is the sole candidate. With spans
  // 100-200 and 300-400, offset 250 picks the first and fails its end check, while 300 picks the
  // second, as ends are exclusive.
  const auto after = std::ranges::upper_bound(spans, offset, {}, &DefinitionSpan::begin);
  if (after == spans.begin()) return nullptr;
  const DefinitionSpan& span = *std::prev(after);
  return offset < span.end ? &span : nullptr;
}

}  // namespace

// Tells whether the range, read as nested records, holds an instance path at some level. Depths 0
// to 64 are searched; deeper ones count as holding none, which bounds the recursion.
bool contains_instance_path(ByteSpan model, uint64_t begin, uint64_t end, uint32_t depth) {
  if (depth >= kMaxInstancePathDepth || begin >= end || end > model.size()) return false;
  std::vector<RecordSpan> records;
  for (uint64_t at = begin; at < end;) {
    // The whole range must divide into records before one is looked at. Plain value bytes that
    // merely begin like a record are thus rejected, not searched.
    if (end - at < kRecordHeaderSize || read_u16(model, at) == 0) return false;
    const uint64_t length = read_u32(model, at + 2);
    if (length > end - at - kRecordHeaderSize) return false;
    records.push_back({at, length});
    at += kRecordHeaderSize + length;
  }
  for (const RecordSpan& record : records) {
    if (read_u16(model, record.offset) == kInstancePathRecord) return true;
    const uint64_t payload = record.offset + kRecordHeaderSize;
    if (contains_instance_path(model, payload, payload + record.length, depth + 1)) return true;
  }
  return false;
}

RawText decode_text_label(ByteSpan payload, const VertexPositions& vertices, const InstanceTransforms& transforms) {
  const PropertyList properties = parse_property_list(payload);
  RawText text;
  if (const auto label = find_property(properties, kLabel)) text.label.assign(label->begin(), label->end());
  const DrawingElementData element = read_drawing_element(properties, WideLayerId::kThrows);
  text.hidden = element.hidden;
  text.layer = element.layer;
  text.entity_id = element.entity_id;
  text.anchor_point = resolve_anchor_point(find_property(properties, kLabelAnchor), vertices, transforms);
  text.text_point = property_vec3(find_property(properties, kTextPoint));
  const auto x = ExactDouble(find_property(properties, kScreenX));
  const auto y = ExactDouble(find_property(properties, kScreenY));
  // One coordinate without the other leaves the screen position unset.
  if (x && y) text.screen_position = std::array<double, 2>{*x, *y};
  text.kind = Exact32(find_property(properties, kKind)).value_or(2);
  text.style = Exact32(find_property(properties, kStyle)).value_or(3);
  // A missing or wrongly sized flag leaves the default of RawText.
  if (const auto leader = find_property(properties, kLeader); leader && leader->size() == 1) {
    text.show_leader = (*leader)[0] != 0;
  }
  return text;
}

void scan_annotations(ByteSpan model, const VertexPositions& vertices, const InstanceTransforms& transforms,
                      RawParsed& parsed) {
  scan_annotations(model, find_record_candidates(model, kAnnotationKinds), vertices, transforms, parsed);
}

void scan_annotations(ByteSpan model, std::span<const RecordCandidate> records, const VertexPositions& vertices,
                      const InstanceTransforms& transforms, RawParsed& parsed) {
  // The `at` lookups below throw for an id that has no parsed definition, hence the test passed
  // here.
  const std::vector<DefinitionSpan> spans =
      definition_spans(model, [&](int64_t id) { return parsed.definitions.contains(id); });

  // The spans are disjoint, so each owner's records come in one run: its placements are composed once.
  const InstanceTransforms unplaced;
  InstanceTransforms local;
  const DefinitionSpan* composed_for = nullptr;
  for (const RecordCandidate& record : records) {
    const uint64_t payload = record.offset + kRecordHeaderSize;
    const DefinitionSpan* owner = OwnerOf(spans, record.offset);
    const InstanceTransforms* seen_through = &transforms;
    if (owner) {
      // With no placements, a referenced vertex stays in the definition's own coordinates.
      seen_through = &unplaced;
      if (contains_instance_path(model, payload, payload + record.length, 0)) {
        // Comparing owners keeps the result right for records in another order too; they would
        // just cost more compositions. Without the clear, the previous owner's placements could
        // still match a key.
        if (composed_for != owner) {
          local.clear();
          compose_instance_world(parsed.definitions.at(owner->definition_id), parsed.definitions, local);
          composed_for = owner;
        }
        seen_through = &local;
      }
    }
    GeometryBuilder& contents = owner ? parsed.definitions.at(owner->definition_id).contents : parsed.root.contents;
    const ByteSpan bytes = model.subspan(payload, record.length);
    // Kind 0 is a text label and others are read as dimensions; one that yields no dimension is
    // dropped without an error.
    if (record.kind == 0) {
      contents.texts.push_back(decode_text_label(bytes, vertices, *seen_through));
    } else if (auto dimension = decode_dimension_payload(bytes, vertices, *seen_through)) {
      contents.dimensions.push_back(to_definition_dimension(*dimension));
    }
  }
}

}  // namespace openskp
