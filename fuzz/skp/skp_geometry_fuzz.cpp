// A drawing context's records arrive inside users' model data: the contents scan takes any record tree, failing only
// with the tree's nesting error, the attributes' nesting error or an id too wide for 64 bits.
#include <cstdint>
#include <span>
#include <stdexcept>

#include "records/detail/Contents.h"
#include "skp/ParseError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  try {
    openskp::GeometryBuilder contents;
    openskp::scan_contents(openskp::parse_tlv_tree(bytes, 0, size, 0), contents);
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
  return 0;
}
