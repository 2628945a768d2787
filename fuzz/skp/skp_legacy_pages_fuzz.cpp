// The scenes of an older file: the scene list found by its declaration and read by its grammar, and the page scanner
// that finds scene records by their byte pattern, over any bytes. Neither may crash, hang or allocate without bound.
#include <cstdint>
#include <vector>

#include "legacy/detail/LegacyPages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  openskp::Archive archive(bytes, 0, 16, 1);
  // A layer in slot 5, for hidden-layer lists to name.
  archive.slots[5] = {.is_class = false, .class_name = "CLayer"};
  (void)openskp::read_legacy_scenes(bytes, 0, 16, archive);
  try {
    (void)openskp::scan_pages_for_layers(bytes, 0, archive.slot_table());
  } catch (const std::exception&) {
  }
  return 0;
}
