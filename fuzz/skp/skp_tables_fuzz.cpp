// The layer, named-record and material id scanners, the camera reader and the scenes reader over any model data:
// their only failures are the ones they document.
#include <cstdint>
#include <span>
#include <stdexcept>

#include "openskp/ParseError.h"
#include "records/detail/IdTables.h"
#include "records/detail/Scenes.h"
#include "records/detail/TlvTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> model(data, size);
  openskp::read_camera(model);
  std::vector<openskp::TlvNode> tree;
  try {
    tree = openskp::parse_tlv_tree(model, 0, size, 0);
  } catch (const openskp::SkpParseError&) {
    return 0;
  }
  openskp::LayerTables layers;
  std::map<int64_t, std::string> named;
  std::map<int64_t, std::string> materials;
  try {
    openskp::scan_layers(tree, layers);
    openskp::scan_named_records(tree, named);
    openskp::scan_material_ids(tree, materials);
  } catch (const std::overflow_error&) {     // an id wider than 64 bits
  } catch (const openskp::SkpParseError&) {  // named records nested too deep
  }
  for (const auto& node : tree) {
    try {
      openskp::scan_pages(openskp::find_0702_record(node));
    } catch (const std::overflow_error&) {
    }
  }
  return 0;
}
