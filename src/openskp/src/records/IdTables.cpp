// The id tables that tie drawing elements to layers and materials.
#include "records/detail/IdTables.h"

#include "openskp/ParseError.h"
#include "records/detail/RecordLists.h"

namespace openskp {
namespace {

// Fills lookup tables from parsed record trees: layer names by id, layer flags and references by
// name, and the names of 7640 records and materials by id. The scan functions recurse through the
// nodes and write into the caller's maps, where a later entry replaces an earlier one with the
// same key. The 7640 records are split straight from the raw payload of 0802 nodes.
std::string Text(ByteSpan bytes) {
  return {bytes.begin(), bytes.end()};
}

// The last direct child with the tag.
const TlvNode* LastChild(const TlvNode& node, RecordTag tag) {
  const TlvNode* found = nullptr;
  for (const TlvNode& child : node.children) {
    if (child.tag == tag) found = &child;
  }
  return found;
}

void ScanLayerList(const TlvNode& list, LayerTables& tables) {
  for (const TlvNode& layer : list.children) {
    if (layer.tag != "8C3C") continue;
    const TlvNode* header = LastChild(layer, "DC05");
    const TlvNode* name_record = LastChild(layer, "8D3C");
    if (!header || header->payload.empty() || !name_record) continue;
    const std::string name = Text(name_record->payload);
    tables.names_by_id[decode_entity_id(header->payload)] = name;
    // Keyed by name, so layers with equal names share one entry; a layer without this record
    // leaves an earlier value in place.
    if (const TlvNode* hidden = LastChild(layer, "8E3C"); hidden && !hidden->payload.empty()) {
      tables.hidden[name] = hidden->payload[0] == 1;
    }
    if (const TlvNode* reference = LastChild(layer, "903C"); reference && reference->payload.size() >= 4) {
      // A reference of 0 gets no entry.
      if (const uint32_t id = read_u32(reference->payload, 0); id != 0) tables.references[name] = id;
    }
  }
}

// Payloads hold payloads as deep as the tree's containers may nest, and no deeper.
void ReadNamedRecords(ByteSpan payload, std::map<int64_t, std::string>& named, uint32_t depth) {
  // Checked before any splitting, so the recursion stays bounded whatever the bytes hold. The
  // payload first passed in has depth 0.
  if (depth >= kMaxTlvDepth) {
    throw SkpParseError("TLV records nest deeper than 64 levels", ParseStage::tlv_walk);
  }
  for (const RecordSpan& span : list_record_spans(payload, 0, payload.size())) {
    const ByteSpan inner = payload.subspan(span.offset + kRecordHeaderSize, span.length);
    if (read_tag(payload, span.offset) != "7640") {
      // Any other tag is treated as a container and its payload read as records.
      if (!inner.empty()) ReadNamedRecords(inner, named, depth + 1);
      continue;
    }
    int64_t id = 0;
    std::string name;
    for (const TlvRecord& record : split_records(inner)) {
      if (record.tag == "DC05") id = decode_entity_id(record.payload);
      if (record.tag == "7740") name = Text(record.payload);
    }
    // Tested after the loop because the id and name may come in either order; without both, the
    // record is dropped.
    if (id != 0 && !name.empty()) named[id] = name;
  }
}

}  // namespace

void scan_layers(const std::vector<TlvNode>& nodes, LayerTables& tables) {
  for (const TlvNode& node : nodes) {
    if (node.tag == "993A") {
      // A matched list isn't searched for further lists inside it.
      ScanLayerList(node, tables);
    } else {
      scan_layers(node.children, tables);
    }
  }
}

void scan_named_records(const std::vector<TlvNode>& nodes, std::map<int64_t, std::string>& named) {
  for (const TlvNode& node : nodes) {
    // An 0802 node with an empty payload falls through to the search of its children.
    if (node.tag == "0802" && !node.payload.empty()) {
      read_named_records(node.payload, named);
    } else {
      scan_named_records(node.children, named);
    }
  }
}

void read_named_records(ByteSpan payload, std::map<int64_t, std::string>& named) {
  ReadNamedRecords(payload, named, 0);
}

void scan_material_ids(const std::vector<TlvNode>& nodes, std::map<int64_t, std::string>& material_names) {
  for (const TlvNode& node : nodes) {
    if (node.tag == "C832") {
      const TlvNode* id = find_descendant(node, "DC05");
      const TlvNode* name = find_descendant(node, "CC32");
      if (id && name && !id->payload.empty()) material_names[decode_entity_id(id->payload)] = Text(name->payload);
    }
    // Runs for matched nodes too, so a C832 nested in another gets its own entry.
    scan_material_ids(node.children, material_names);
  }
}

}  // namespace openskp
