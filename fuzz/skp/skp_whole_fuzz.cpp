// Whole SKP files from users: recognising the file, its container and entries, the XML documents, the record walk
// with every scanner, the optional parts, the assembly and the conversion into a built model (as opened, and moved
// into the coordinate range as imported) must refuse or skip what they can't use, without crashing, hanging or
// allocating without bound; a model that opens also saves.
#include <cstdint>
#include <vector>

#include "SavesAgain.h"
#include "assembly/detail/Assembly.h"
#include "conversion/detail/ConvertSkpModel.h"
#include "conversion/detail/RootOffset.h"
#include "openskp/ParseError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    openskp::SkpDocument document = openskp::load_skp_document(std::vector<uint8_t>(data, data + size), {});
    for (const auto& [id, position] : document.material_index) {
      if (position >= document.materials.size()) __builtin_trap();
    }
    if (const auto converted = openskp::ConvertSkpModel(document)) RequireSavesAgain(converted->model);
    // Imported as a component, a root beyond the coordinate range is moved into it first.
    if (const auto offset = openskp::SkpRootOffset(document)) {
      openskp::MoveSkpRoot(document, *offset);
      if (const auto converted = openskp::ConvertSkpModel(document)) RequireSavesAgain(converted->model);
    }
  } catch (const openskp::SkpParseError&) {
  }
  return 0;
}
