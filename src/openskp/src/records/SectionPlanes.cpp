// Section planes of the drawing contexts.
#include "records/detail/SectionPlanes.h"

#include "records/detail/DrawingElements.h"
#include "records/detail/EntityIds.h"
#include "records/detail/RecordLists.h"
#include "records/detail/TopLevelRecords.h"

namespace openskp {
namespace {

// Collects section planes by descending from 8813 holders through 9313 lists to 5C44 records, and
// appends them to the contents of the drawing context around them. scan_section_planes handles the
// definitions first, then the F601 records at the top level, whose planes go to the root. A holder
// names its active plane by id, and ReadPlane compares that id with each plane's own.
constexpr uint16_t kPlane = 17501, kName = 17502, kSymbol = 17503;

std::optional<RawSectionPlane> ReadPlane(ByteSpan model, const RecordSpan& record, std::optional<uint64_t> active) {
  const PropertyList properties = parse_property_list(model.subspan(record.offset + kRecordHeaderSize, record.length));
  const auto plane = find_property(properties, kPlane);
  // Four doubles: the normal at 0, 8 and 16, the distance at 24. With any other size the record
  // yields no plane.
  if (!plane || plane->size() != 32) return std::nullopt;
  RawSectionPlane section{.normal = {read_f64(*plane, 0), read_f64(*plane, 8), read_f64(*plane, 16)},
                          .distance = read_f64(*plane, 24)};
  if (const auto name = find_property(properties, kName)) section.name.assign(name->begin(), name->end());
  if (const auto symbol = find_property(properties, kSymbol)) section.symbol.assign(symbol->begin(), symbol->end());
  const DrawingElementData element = read_drawing_element(properties, WideLayerId::kIgnored);
  section.entity_id = element.entity_id;
  section.layer = element.layer;
  section.hidden = element.hidden;
  const auto id = record_entity_id(model, record.offset, record.offset + kRecordHeaderSize + record.length, 0);
  // Active only when both ids are known; a holder without a usable 9413 leaves all its planes
  // inactive.
  section.active = id && active && static_cast<uint64_t>(*id) == *active;
  return section;
}

void ReadHolder(ByteSpan model, const RecordSpan& holder, GeometryBuilder& contents) {
  const std::vector<RecordSpan> children = payload_records(model, holder);
  std::optional<uint64_t> active;
  // A separate pass ahead of the planes, because the 9413 record may follow the list it refers to.
  // Lengths outside 1 to 8 are ignored since the id must fit 64 bits, and the last usable record
  // wins.
  for (const RecordSpan& child : children) {
    if (read_tag(model, child.offset) == "9413" && child.length >= 1 && child.length <= 8) {
      active = read_uint_le(model, child.offset + kRecordHeaderSize, child.length);
    }
  }
  for (const RecordSpan& list : children) {
    if (read_tag(model, list.offset) != "9313") continue;
    for (const RecordSpan& record : payload_records(model, list)) {
      if (read_tag(model, record.offset) != "5C44") continue;
      if (auto section = ReadPlane(model, record, active)) contents.section_planes.push_back(std::move(*section));
    }
  }
}

}  // namespace

// Looks only at the records directly in the range, so an 8813 nested deeper is not found here.
void scan_section_plane_range(ByteSpan model, uint64_t begin, uint64_t end, GeometryBuilder& contents) {
  for (const RecordSpan& record : list_record_spans(model, begin, end)) {
    if (read_tag(model, record.offset) == "8813") ReadHolder(model, record, contents);
  }
}

void scan_section_planes(ByteSpan model, RawParsed& parsed) {
  // Only ids already in parsed.definitions are accepted, so the definitions must be stored before
  // this scan; the at() below relies on their entries.
  const auto spans = definition_spans(model, [&](int64_t id) { return parsed.definitions.contains(id); });
  for (const DefinitionSpan& span : spans) {
    scan_section_plane_range(model, span.begin + kRecordHeaderSize, span.end,
                             parsed.definitions.at(span.definition_id).contents);
  }
  for (const RecordSpan& record : top_level_records(model)) {
    if (read_tag(model, record.offset) != "F601") continue;
    const uint64_t payload = record.offset + kRecordHeaderSize;
    scan_section_plane_range(model, payload, payload + record.length, parsed.root.contents);
  }
}

}  // namespace openskp
