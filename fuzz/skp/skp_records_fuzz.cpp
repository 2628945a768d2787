// The model data of SKP files arrives from users: its framing check, the walk's record list, the record tree, the
// flat splits and the entity-id searches must answer every input without reading outside it, and nest no deeper than
// their limits allow.
#include <cstdint>
#include <exception>
#include <span>

#include "openskp/ParseError.h"
#include "records/detail/EntityIds.h"
#include "records/detail/RecordLists.h"
#include "records/detail/TlvTree.h"
#include "records/detail/TopLevelRecords.h"

namespace {

uint32_t Depth(const openskp::TlvNode& node) {
  uint32_t deepest = 0;
  for (const auto& child : node.children) deepest = std::max(deepest, 1 + Depth(child));
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> model(data, size);
  try {
    openskp::check_top_level_framing(model);
  } catch (const openskp::SkpParseError&) {
  }
  for (const auto& span : openskp::list_walk_records(model)) {
    if (span.offset + 6 + span.length > size) __builtin_trap();
    try {
      for (const auto& node : openskp::parse_tlv_tree(model, span.offset, span.offset + 6 + span.length, 0)) {
        if (Depth(node) > openskp::kMaxTlvDepth) __builtin_trap();
        if (!node.children.empty() && !node.payload.empty()) __builtin_trap();
        openskp::find_0702_record(node);
      }
    } catch (const openskp::SkpParseError&) {
    }
  }
  for (const auto& record : openskp::split_records(model)) {
    openskp::drawing_element_id(openskp::parse_property_list(record.payload));
  }
  for (const auto& span : openskp::definition_spans(model, [](int64_t id) { return id % 2 == 0; })) {
    if (span.end > size || span.begin >= span.end || span.definition_id % 2 != 0) __builtin_trap();
  }
  return 0;
}
