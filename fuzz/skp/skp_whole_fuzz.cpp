// Whole SKP files from users: recognising the file, its container and entries, the XML documents, the record walk
// with every scanner, the optional parts, the assembly and the conversion into a built model must refuse or skip
// what they can't use, without crashing, hanging or allocating without bound; a model that opens also saves.
#include <cstdint>
#include <vector>

#include "SavesAgain.h"
#include "assembly/detail/Assembly.h"
#include "conversion/detail/ConvertSkpModel.h"
#include "openskp/ParseError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const openskp::SkpDocument document = openskp::load_skp_document(std::vector<uint8_t>(data, data + size), {});
    for (const auto& [id, position] : document.material_index) {
      if (position >= document.materials.size()) __builtin_trap();
    }
    if (const auto converted = openskp::ConvertSkpModel(document)) RequireSavesAgain(converted->model);
  } catch (const openskp::SkpParseError&) {
  }
  return 0;
}
