// Whole SKP files of the older single-file format: the anchor and slot-base trials, the object archive with every
// body reader, the transfer, the scenes with the page scanner behind them, and the conversion of what was read must
// refuse or skip what they can't use, without crashing, hanging or allocating without bound.
#include <cstdint>
#include <vector>

#include "assembly/detail/Assembly.h"
#include "container/detail/Header.h"
#include "conversion/detail/ConvertSkpModel.h"
#include "openskp/ParseError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  if (!openskp::has_skp_header(bytes) || !openskp::is_legacy_container(bytes)) return 0;
  try {
    (void)openskp::ConvertSkpModel(openskp::load_skp_document(bytes, {}));
  } catch (const openskp::SkpParseError&) {
  }
  return 0;
}
