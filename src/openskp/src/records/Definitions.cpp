// Component definitions of the model data.
#include "records/detail/Definitions.h"

#include "records/detail/ByteReads.h"
#include "records/detail/Contents.h"
#include "records/detail/RecordLists.h"
#include "records/detail/TopLevelRecords.h"

namespace openskp {
namespace {

// Collects component definitions from the record tree into a map by entity id. scan_definitions
// walks the tree, ReadDefinition fills one definition from its direct children and then lets
// scan_contents read its geometry, and definitions that are unread or recognisable only by their
// parts raise the lost count.
uint64_t CodeValue(ByteSpan payload) {
  return read_uint_le(payload, 0, payload.size());
}

RawDefinition ReadDefinition(const TlvNode& node) {
  RawDefinition definition;
  definition.id = find_entity_id(node).value_or(0);
  for (const TlvNode& child : node.children) {
    const std::string text(child.payload.begin(), child.payload.end());
    if (child.tag == "7D15" && child.payload.size() == 16) {
      definition.guid = guid_to_string(child.payload);
    } else if (child.tag == "7E15") {
      definition.name = text;
    } else if (child.tag == "7F15") {
      definition.text_5503 = text;
    } else if (child.tag == "8015") {
      definition.text_5504 = text;
    } else if (child.tag == "8315" && !child.payload.empty()) {
      const uint64_t kind = CodeValue(child.payload);
      definition.has_5507 = true;
      // The two flags exclude each other: kind 1 sets is_group, kind 2 sets kind_is_2, and any
      // other value clears both while has_5507 still tells that a value was present.
      definition.kind_is_2 = kind == 2;
      definition.is_group = kind == 1;
    } else if (child.tag == "581B") {
      for (const TlvRecord& record : split_records(child.payload)) {
        if (record.payload.empty()) continue;
        // Only the value 1 turns a flag on, and a repeated record overrides the earlier one.
        if (record.tag == "5D1B") definition.faces_camera = CodeValue(record.payload) == 1;
        if (record.tag == "5E1B") definition.flag_7006 = CodeValue(record.payload) == 1;
      }
    }
  }
  scan_contents(node.children, definition.contents);
  read_node_attributes(node, definition.attributes);
  return definition;
}

// A record of another tag among the definitions that shows one by its parts: a definition whose tag is damaged.
bool ShowsDefinition(const TlvNode& node) {
  if (!node.children.empty()) {
    bool contents = false, named = false;
    for (const TlvNode& part : node.children) {
      contents = contents || part.tag == "F601";
      named = named || part.tag == "7E15" || part.tag == "7D15";
    }
    // Both signs are needed: a contents container alone, or a name or GUID alone, does not show a
    // definition.
    return contents && named;
  }
  return shows_definition(node.payload);
}

}  // namespace

void scan_definitions(const std::vector<TlvNode>& nodes, RawDefinitions& definitions, uint64_t& lost) {
  for (const TlvNode& node : nodes) {
    if (node.tag == "7C15") {
      if (node.unread) {
        ++lost;
        // Skips the recursion below, so nothing inside an unread definition is searched.
        continue;
      }
      RawDefinition definition = ReadDefinition(node);
      // A definition without an entity id is read but not stored, and a repeated id replaces the
      // earlier definition.
      if (const auto id = find_entity_id(node)) definitions[*id] = std::move(definition);
    } else if (node.tag == "7117") {
      for (const TlvNode& listed : node.children) {
        if (listed.tag != "7C15" && ShowsDefinition(listed)) ++lost;
      }
    }
    // Descends into definitions and other records alike, so nested definitions land in the same
    // map.
    scan_definitions(node.children, definitions, lost);
  }
}

}  // namespace openskp
