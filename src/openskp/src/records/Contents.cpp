// The contents scan of one drawing context.
#include "records/detail/Contents.h"

#include <cmath>
#include <string>

#include "records/detail/AttributeText.h"
#include "records/detail/Attributes.h"
#include "records/detail/ByteReads.h"
#include "records/detail/EntityIds.h"

namespace openskp {
namespace {

// Walks the record tree of one drawing context and fills a GeometryBuilder with its geometry,
// instances and guides. scan_contents hands a node to the reader for its tag and descends through
// other containers. Vertices, edges, curves and faces are stored under their entity id and dropped
// without one, while instances and guides are appended to lists even when no id is found. Elements
// marked unread, or holding unread parts, are tallied in contents.lost instead, and a record with
// an unexpected tag is judged by the parts below it.
bool IsElementTag(RecordTag tag) {
  return tag == "C409" || tag == "B80B" || tag == "2C4C" || tag == "AC0D" || tag == "6419" || tag == "6942" ||
         tag == "6C42";
}

// Parameters of a construction line at or beyond this magnitude mean the line is unbounded at that end.
constexpr double kUnboundedParameter = 1e20;

ByteSpan PayloadOf(const TlvNode* node) {
  return node ? node->payload : ByteSpan();
}

// The value of an id record: its whole payload, unsigned little-endian; none for an empty payload.
std::optional<uint64_t> IdValue(ByteSpan payload) {
  if (payload.empty()) return std::nullopt;
  // A payload longer than eight bytes makes this read throw, so an oversized id ends the scan with
  // an exception.
  return read_uint_le(payload, 0, payload.size());
}

// Keeps the bit pattern: ids from 2^63 upward come out negative, and eight bytes of FF give -1.
std::optional<int64_t> SignedIdValue(ByteSpan payload) {
  const auto value = IdValue(payload);
  if (!value) return std::nullopt;
  return static_cast<int64_t>(*value);
}

// A missing record and an empty one both end as no value, because PayloadOf turns a null node into
// an empty span.
std::optional<int64_t> DescendantId(const TlvNode& node, RecordTag tag) {
  const TlvNode* record = find_descendant(node, tag);
  return SignedIdValue(PayloadOf(record));
}

Vec3 ReadVec3(ByteSpan bytes, uint64_t offset) {
  return {read_f64(bytes, offset), read_f64(bytes, offset + 8), read_f64(bytes, offset + 16)};
}

// The first record with the tag among a payload's records, one level down.
const TlvRecord* FirstRecord(const std::vector<TlvRecord>& records, RecordTag tag) {
  // The result points into the caller's vector, so that vector must stay alive and unchanged while
  // the pointer is used.
  for (const TlvRecord& record : records) {
    if (record.tag == tag) return &record;
  }
  return nullptr;
}

// Where a tag is repeated the last record wins, unlike FirstRecord.
const TlvRecord* LastRecord(const std::vector<TlvRecord>& records, RecordTag tag) {
  const TlvRecord* last = nullptr;
  for (const TlvRecord& record : records) {
    if (record.tag == tag) last = &record;
  }
  return last;
}

// The hidden flag and bits 5, 1 and 2 of an element flags byte.
template <typename Element>
void ApplyFlags(uint8_t flags, Element& element) {
  element.hidden = (flags & 0x01) != 0;
  element.flag_bit5 = (flags & 0x20) != 0;
  element.flag_bit1 = (flags & 0x02) != 0;
  element.flag_bit2 = (flags & 0x04) != 0;
}

// The payload must not be empty, since the optional is dereferenced without a test; callers check
// that first.
std::string LayerText(ByteSpan payload) {
  return std::to_string(*IdValue(payload));
}

// The hidden flag and layer of a construction line or point, from their first records anywhere below.
template <typename Guide>
void ReadGuideElement(const TlvNode& node, Guide& guide) {
  if (const TlvNode* flags = find_descendant(node, "D307"); flags && !flags->payload.empty()) {
    guide.hidden = (flags->payload[0] & 0x01) != 0;
  }
  if (const TlvNode* layer = find_descendant(node, "D207"); layer && !layer->payload.empty()) {
    guide.layer = LayerText(layer->payload);
  }
}

void ScanVertex(const TlvNode& node, GeometryBuilder& contents) {
  const auto id = find_entity_id(node);
  if (!id) return;
  // The id is registered even when the position below is missing or too short, so an id here does
  // not promise an entry in vertices.
  contents.entity_ids[*id] = *id;
  const ByteSpan position = PayloadOf(find_descendant(node, "C509"));
  if (position.size() >= 24) contents.vertices[*id] = ReadVec3(position, 0);
}

void ScanEdge(const TlvNode& node, GeometryBuilder& contents) {
  const auto id = find_entity_id(node);
  if (!id) return;
  contents.entity_ids[*id] = *id;
  RawEdge edge;
  // This assignment replaces the whole edge, so it has to come before the end vertex is filled in.
  if (const auto start = DescendantId(node, "B90B")) edge = {.start_vertex_id = *start, .has_start = true};
  if (const auto end = DescendantId(node, "BA0B")) {
    edge.end_vertex_id = *end;
    edge.has_end = true;
  }
  contents.edges[*id] = edge;
  if (const TlvNode* element = find_descendant(node, "D007")) {
    if (const TlvNode* header = find_descendant(*element, "DC05")) {
      // Indexing the map creates an entry for the edge even if the header holds no dictionaries.
      extract_attribute_dictionaries(header->payload, contents.edge_attributes[*id]);
    }
  }
  for (const TlvNode& element : node.children) {
    if (element.tag != "D007") continue;
    for (const TlvNode& flags : element.children) {
      // Only flags directly under the edge's own D007 children count, and the last non-empty
      // record wins.
      if (flags.tag == "D307" && !flags.payload.empty()) contents.edge_flags[*id] = flags.payload[0];
    }
  }
  // A curve id of zero stands for no curve and leaves the edge out of edge_curves.
  if (const auto curve = DescendantId(node, "BB0B"); curve && *curve != 0) contents.edge_curves[*id] = *curve;
}

void ScanArcCurve(const TlvNode& node, GeometryBuilder& contents) {
  const TlvNode* header = find_descendant(node, "384A");
  const TlvNode* data = find_descendant(node, "2D4C");
  // The 128 bytes are 16 doubles of 8 bytes; any other size drops the curve before its id is
  // registered.
  if (!header || !data || data->payload.size() != 128) return;
  const auto id = find_entity_id(*header);
  if (!id) return;
  RawArcCurve curve{};
  size_t kept = 0;
  for (size_t i = 0; i < 16; ++i) {
    if (i == 6 || i == 13) continue;  // the 7th and 14th values are not kept
    // kept runs behind i once a value is skipped: values 0 to 5 keep their index, 7 to 12 go to 6
    // to 11, and 14 and 15 go to 12 and 13.
    curve[kept++] = read_f64(data->payload, i * 8);
  }
  contents.arc_curves[*id] = curve;
  contents.entity_ids[*id] = *id;
}

// Gathers the edge uses at any depth below the loop, in tree order, which is the order the edges
// get in the result. A use without an edge id or without a direction value is left out, so a loop
// may come back shorter or empty.
std::vector<RawEdgeUse> ReadLoop(const TlvNode& loop) {
  std::vector<const TlvNode*> uses;
  collect_tagged(loop, "A00F", uses);
  std::vector<RawEdgeUse> edge_uses;
  for (const TlvNode* use : uses) {
    const std::vector<TlvRecord> records = split_records(use->payload);
    const TlvRecord* edge = LastRecord(records, "A10F");
    const TlvRecord* reversed = LastRecord(records, "A20F");
    const auto edge_id = edge ? SignedIdValue(edge->payload) : std::nullopt;
    const auto reversed_value = reversed ? IdValue(reversed->payload) : std::nullopt;
    // A stored 0 means the edge runs forwards and gives 1; any other value gives -1.
    if (edge_id && reversed_value) edge_uses.push_back({*edge_id, *reversed_value == 0 ? 1 : -1});
  }
  return edge_uses;
}

// The texture placement chain of a face's entity header gives both matrices, or neither when a link is missing.
void ReadFaceTextureMatrices(ByteSpan header, RawFace& face) {
  // A face can have more than one header, and the last one decides: matrices from an earlier
  // header are cleared even if this one has no placement.
  face.front_texture_matrix.reset();
  face.back_texture_matrix.reset();
  const std::vector<TlvRecord> header_records = split_records(header);
  const TlvRecord* placement = FirstRecord(header_records, "DD05");
  if (!placement) return;
  const std::vector<TlvRecord> placement_records = split_records(placement->payload);
  const TlvRecord* outer = FirstRecord(placement_records, "B136");
  if (!outer) return;
  const std::vector<TlvRecord> outer_records = split_records(outer->payload);
  const TlvRecord* inner = FirstRecord(outer_records, "B236");
  if (!inner) return;
  const std::vector<TlvRecord> inner_records = split_records(inner->payload);
  const TlvRecord* mapping = FirstRecord(inner_records, "1027");
  if (!mapping) return;
  const std::vector<TlvRecord> sides = split_records(mapping->payload);
  // From here the sides are independent: one matrix can be absent while the other is read.
  face.front_texture_matrix = read_texture_matrix(sides, "1127");
  face.back_texture_matrix = read_texture_matrix(sides, "1227");
}

void ScanFace(const TlvNode& node, GeometryBuilder& contents) {
  const auto id = find_entity_id(node);
  if (!id) return;
  contents.entity_ids[*id] = *id;
  RawFace face;
  // The normal needs three doubles, 24 bytes; a shorter record leaves the face's default normal in
  // place.
  if (const ByteSpan normal = PayloadOf(find_descendant(node, "AD0D")); normal.size() >= 24) {
    face.normal = ReadVec3(normal, 0);
  }
  if (const TlvNode* loops = find_descendant(node, "AE0D")) {
    std::vector<const TlvNode*> loop_nodes;
    collect_tagged(*loops, "9411", loop_nodes);
    for (const TlvNode* loop : loop_nodes) {
      // Loops with no usable edge are dropped, so stored loops are never empty.
      if (std::vector<RawEdgeUse> uses = ReadLoop(*loop); !uses.empty()) face.loops.push_back(std::move(uses));
    }
  }
  for (const TlvNode& element : node.children) {
    if (element.tag != "D007") continue;
    for (const TlvNode& record : element.children) {
      if (record.tag == "D107" && !record.payload.empty()) {
        face.front_material_id = SignedIdValue(record.payload);
      } else if (record.tag == "DC05") {
        ReadFaceTextureMatrices(record.payload, face);
        extract_attribute_dictionaries(record.payload, face.attributes);
      } else if (record.tag == "D307" && !record.payload.empty()) {
        ApplyFlags(record.payload[0], face);
      } else if (record.tag == "D207" && !record.payload.empty()) {
        face.layer = LayerText(record.payload);
      }
    }
  }
  // The back material sits directly under the face, whereas the front material comes from the D007
  // element above.
  for (const TlvNode& back : node.children) {
    if (back.tag == "AF0D" && !back.payload.empty()) face.back_material_id = SignedIdValue(back.payload);
  }
  // A second face with the same id replaces the first one completely, as the assignment overwrites
  // the entry that face_entry finds.
  face_entry(contents.faces, *id) = std::move(face);
}

void ScanInstance(const TlvNode& node, GeometryBuilder& contents) {
  // An instance is kept even without an entity id. The record offset is stored with it and does
  // not depend on that id.
  RawInstance instance{.record_offset = node.offset, .entity_id = find_entity_id(node)};
  if (const TlvNode* element = find_descendant(node, "D007")) {
    if (const ByteSpan header = PayloadOf(find_descendant(*element, "DC05")); !header.empty()) {
      instance.id = bytes_to_hex(entity_id_bytes(header));
    }
  }
  // guid_to_string throws for any length but 16, so other sizes are skipped here and leave the
  // GUID unset.
  if (const ByteSpan guid = PayloadOf(find_descendant(node, "6819")); guid.size() == 16) {
    instance.definition_guid = guid_to_string(guid);
  }
  instance.definition_id = DescendantId(node, "6719");
  if (const TlvNode* name = find_descendant(node, "6519"))
    instance.name.assign(name->payload.begin(), name->payload.end());
  // Thirteen doubles take 104 bytes. With fewer the transform stays empty, so it holds either 13
  // values or none.
  if (const ByteSpan transform = PayloadOf(find_descendant(node, "6619")); transform.size() >= 104) {
    for (uint64_t i = 0; i < 13; ++i) instance.transform.push_back(read_f64(transform, i * 8));
  }
  for (const TlvNode& element : node.children) {
    if (element.tag != "D007") continue;
    for (const TlvNode& record : element.children) {
      if (record.tag == "D107" && !record.payload.empty()) {
        instance.material_id = SignedIdValue(record.payload);
      } else if (record.tag == "D207" && !record.payload.empty()) {
        instance.layer = LayerText(record.payload);
      } else if (record.tag == "DC05") {
        AttributeDictionaries dictionaries;
        extract_attribute_dictionaries(record.payload, dictionaries);
        for (auto& [name, dictionary] : dictionaries) {
          // The text form has to be made before the next line moves the dictionary away. The typed
          // values are kept under the same name as well.
          if (name == "dynamic_attributes") instance.dynamic_attributes = attributes_to_text(dictionary);
          instance.attributes[name] = std::move(dictionary);
        }
      } else if (record.tag == "D307" && !record.payload.empty()) {
        ApplyFlags(record.payload[0], instance);
      }
    }
  }
  contents.instances.push_back(std::move(instance));
}

void ScanGuideLine(const TlvNode& node, GeometryBuilder& contents) {
  const ByteSpan data = PayloadOf(find_descendant(node, "6A42"));
  // The layout is origin at byte 0, direction at 24 and the two end parameters at 48 and 56, 64
  // bytes in all.
  if (data.size() < 64) return;
  RawGuideLine line{.origin = ReadVec3(data, 0), .direction = ReadVec3(data, 24)};
  line.entity_id = find_entity_id(node).value_or(0);
  // Gives the point at parameter t along the line: origin (1, 0, 0), direction (0, 2, 0) and t = 3
  // give (1, 6, 0). The direction is used as stored, without normalising.
  const auto at = [&line](double t) {
    return Vec3{line.origin[0] + t * line.direction[0], line.origin[1] + t * line.direction[1],
                line.origin[2] + t * line.direction[2]};
  };
  // A not-a-number parameter fails the comparison and leaves its end absent, as an unbounded one does.
  if (const double t1 = read_f64(data, 48); std::abs(t1) < kUnboundedParameter) line.start = at(t1);
  if (const double t2 = read_f64(data, 56); std::abs(t2) < kUnboundedParameter) line.end = at(t2);
  ReadGuideElement(node, line);
  contents.guide_lines.push_back(std::move(line));
}

void ScanGuidePoint(const TlvNode& node, GeometryBuilder& contents) {
  const ByteSpan data = PayloadOf(find_descendant(node, "6D42"));
  if (data.size() < 24) return;
  // A guide without an entity id gets 0, so several guides can share that value.
  RawGuidePoint point{.position = ReadVec3(data, 0), .entity_id = find_entity_id(node).value_or(0)};
  ReadGuideElement(node, point);
  contents.guide_points.push_back(std::move(point));
}

}  // namespace

// Checks all direct children before going deeper, so the node's own id wins over the id of an
// element nested inside it. Returns none if no level has one.
std::optional<int64_t> find_entity_id(const TlvNode& node) {
  for (const TlvNode& child : node.children) {
    if (child.tag == "DE05" && !child.payload.empty()) return SignedIdValue(child.payload);
    const ByteSpan header = child.payload;
    // Here the header was left as raw bytes, so a leading DE05 record is read by hand. Its length
    // is compared with the space after the record header, which the size test before it keeps from
    // wrapping.
    if (child.tag == "DC05" && header.size() >= kRecordHeaderSize && header[0] == 0xDE && header[1] == 0x05 &&
        read_u32(header, 2) <= header.size() - kRecordHeaderSize) {
      // The id is the record's payload in little-endian order: a length of 2 with bytes 2A 01
      // gives 298.
      return static_cast<int64_t>(read_uint_le(header, kRecordHeaderSize, read_u32(header, 2)));
    }
  }
  for (const TlvNode& child : node.children) {
    if (const auto id = find_entity_id(child)) return id;
  }
  return std::nullopt;
}

// Visits the tree depth first and looks below matches too, so nested matches are also listed. The
// node itself is not tested. The pointers refer into the tree, which must outlive them.
void collect_tagged(const TlvNode& node, RecordTag tag, std::vector<const TlvNode*>& out) {
  for (const TlvNode& child : node.children) {
    if (child.tag == tag) out.push_back(&child);
    collect_tagged(child, tag, out);
  }
}

std::optional<std::array<double, 9>> read_texture_matrix(const std::vector<TlvRecord>& records, RecordTag tag) {
  const TlvRecord* side = FirstRecord(records, tag);
  if (!side) return std::nullopt;
  const std::vector<TlvRecord> side_records = split_records(side->payload);
  const TlvRecord* placement = FirstRecord(side_records, "1327");
  if (!placement) return std::nullopt;
  const std::vector<TlvRecord> placement_records = split_records(placement->payload);
  const TlvRecord* matrix = FirstRecord(placement_records, "1527");
  // The matrix is nine doubles, 72 bytes; another size counts as no matrix.
  if (!matrix || matrix->payload.size() != 72) return std::nullopt;
  std::array<double, 9> values{};
  for (uint64_t i = 0; i < 9; ++i) values[i] = read_f64(matrix->payload, i * 8);
  return values;
}

RawFace& face_entry(std::map<int64_t, RawFace>& faces, int64_t id) {
  return faces.try_emplace(id).first->second;
}

// Curves and guides have no counter of their own, so their tags end up in others along with
// unknown ones.
void count_lost_element(RecordTag tag, LostRecords& lost) {
  if (tag == "6419") {
    ++lost.placements;
  } else if (tag == "AC0D") {
    ++lost.faces;
  } else if (tag == "B80B") {
    ++lost.edges;
  } else if (tag == "C409") {
    ++lost.vertices;
  } else if (tag == "0702") {
    ++lost.scene_lists;
  } else {
    ++lost.others;
  }
}

namespace {

// The element a record's parts show by their tags.
struct PartsSeen {
  bool transform = false, definition = false, loops = false, start = false, end = false, position = false;

  // Flags are only ever set, so the order and repetition of parts do not matter.
  void See(RecordTag tag) {
    transform = transform || tag == "6619";
    definition = definition || tag == "6719" || tag == "6819";
    loops = loops || tag == "AE0D";
    start = start || tag == "B90B";
    end = end || tag == "BA0B";
    position = position || tag == "C509";
  }
  std::optional<RecordTag> Element() const {
    // Tests run in a fixed order and the first match wins. A placement needs both its transform
    // and a definition reference, and an edge both ends; a single one of a pair proves nothing.
    if (transform && definition) return RecordTag("6419");
    if (loops) return RecordTag("AC0D");
    if (start && end) return RecordTag("B80B");
    if (position) return RecordTag("C409");
    return std::nullopt;
  }
};

// A scene list is a property list whose first key is the scene block's (28000).
bool ShowsScenes(ByteSpan payload) {
  // The size and key tests come first, so the property list is parsed only when the payload starts
  // with the right key.
  return payload.size() >= kRecordHeaderSize && read_u16(payload, 0) == 28000 && !parse_property_list(payload).empty();
}

bool IsContentsElement(RecordTag tag) {
  return tag == "6419" || tag == "AC0D" || tag == "B80B" || tag == "C409" || tag == "0702";
}

}  // namespace

// Works on raw bytes, listing only the records at the payload's top level; scan_contents uses it
// for nodes without children. The scene test comes first because it reads the payload as a
// property list instead of looking for element parts.
std::optional<RecordTag> element_tag_by_parts(ByteSpan payload) {
  if (ShowsScenes(payload)) return RecordTag("0702");
  PartsSeen seen;
  for (const RecordSpan& part : list_record_spans(payload, 0, payload.size())) seen.See(read_tag(payload, part.offset));
  return seen.Element();
}

std::optional<RecordTag> element_tag_by_children(const std::vector<TlvNode>& children) {
  PartsSeen seen;
  for (const TlvNode& child : children) seen.See(child.tag);
  return seen.Element();
}

void count_stray_elements(const TlvNode& record, LostRecords& lost) {
  if (!record.children.empty()) {
    for (const TlvNode& child : record.children) {
      if (IsContentsElement(child.tag)) count_lost_element(child.tag, lost);
    }
    // Parsed children are the same content as the payload, so reading on would count the elements
    // twice.
    return;
  }
  for (const RecordSpan& part : list_record_spans(record.payload, 0, record.payload.size())) {
    if (const RecordTag tag = read_tag(record.payload, part.offset); IsContentsElement(tag)) {
      count_lost_element(tag, lost);
    }
  }
}

// The order of the branches matters: damage is tested before any reader runs, so the readers see
// only elements without unread parts. A container that is no element is still descended into when
// it holds unread records, which saves the intact elements inside it.
void scan_contents(const std::vector<TlvNode>& nodes, GeometryBuilder& contents) {
  for (const TlvNode& node : nodes) {
    if (node.unread) {
      // The scenes are counted with the model's scenes.
      if (node.tag != "0702") count_lost_element(node.tag, contents.lost);
    } else if (node.holds_unread && IsElementTag(node.tag)) {
      count_lost_element(node.tag, contents.lost);
    } else if (node.tag == "C409") {
      ScanVertex(node, contents);
    } else if (node.tag == "B80B") {
      ScanEdge(node, contents);
    } else if (node.tag == "2C4C") {
      ScanArcCurve(node, contents);
    } else if (node.tag == "AC0D") {
      ScanFace(node, contents);
    } else if (node.tag == "6419") {
      ScanInstance(node, contents);
    } else if (node.tag == "6942") {
      ScanGuideLine(node, contents);
    } else if (node.tag == "6C42") {
      ScanGuidePoint(node, contents);
    } else if (!node.children.empty()) {
      // An element whose tag is damaged into another container's; where records resumed after an unread one, the
      // unread record's own parts stand among its siblings and show nothing.
      const auto tag = node.holds_unread || node.tag == "F601" ? std::nullopt : element_tag_by_children(node.children);
      if (tag) {
        // The container counts as one lost element and is not entered, so its parts are not
        // scanned as well.
        count_lost_element(*tag, contents.lost);
      } else {
        scan_contents(node.children, contents);
      }
    } else if (!node.payload.empty() && !is_container_tag(node.tag) && node.tag != "0702") {
      // An element whose tag is damaged still shows by its parts.
      if (const auto tag = element_tag_by_parts(node.payload)) {
        count_lost_element(*tag, contents.lost);
      } else {
        count_stray_elements(node, contents.lost);  // a definition's contents whose tag is damaged
      }
    }
  }
}

}  // namespace openskp
