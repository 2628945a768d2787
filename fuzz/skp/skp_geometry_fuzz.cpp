// Drawing contexts and component definitions arrive inside users' model data: the contents and definition scans take
// any record tree, failing only with the tree's nesting error, the attributes' nesting error or an id too wide for
// 64 bits.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "openskp/ParseError.h"
#include "records/detail/Contents.h"
#include "records/detail/Definitions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  try {
    const std::vector<openskp::TlvNode> nodes = openskp::parse_tlv_tree(bytes, 0, size, 0);
    openskp::GeometryBuilder contents;
    openskp::scan_contents(nodes, contents);
    for (const auto& [id, face] : contents.faces) {
      for (const auto& loop : face.loops) {
        if (loop.empty()) __builtin_trap();
        for (const auto& use : loop) {
          if (use.direction != 1 && use.direction != -1) __builtin_trap();
        }
      }
    }
    for (const auto& instance : contents.instances) {
      if (!instance.transform.empty() && instance.transform.size() != 13) __builtin_trap();
      if (instance.record_offset >= size) __builtin_trap();
    }
    for (const auto& [id, flags] : contents.edge_flags) {
      if (flags < 0 || flags > 255) __builtin_trap();
    }
  } catch (const openskp::SkpParseError&) {
  } catch (const std::overflow_error&) {
  }
  try {
    openskp::RawDefinitions definitions;
    uint64_t lost = 0;
    openskp::scan_definitions(openskp::parse_tlv_tree(bytes, 0, size, 0), definitions, lost);
    for (const auto& [id, definition] : definitions) {
      if (definition.id != id || (definition.kind_is_2 && definition.is_group)) __builtin_trap();
    }
  } catch (const openskp::SkpParseError&) {
  } catch (const std::overflow_error&) {
  }
  return 0;
}
