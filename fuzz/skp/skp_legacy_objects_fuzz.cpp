// The object protocol of the older format with every body reader: the first two bytes choose the major version and
// the slot base, the rest is read as a run of objects, as a lenient list and as a layer run, and what was read is
// assembled. Failures are standard exceptions; none may crash, hang or allocate without bound.
#include <cstdint>
#include <exception>
#include <vector>

#include "legacy/detail/Archive.h"
#include "legacy/detail/LegacyAssembly.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t version = data[0] % 24;
  const uint64_t base = data[1];
  const std::vector<uint8_t> bytes(data + 2, data + size);
  openskp::Archive archive(bytes, 0, version, base);
  std::vector<openskp::ArchiveObject> read;
  try {
    while (archive.cursor.remaining() > 0) read.push_back(archive.read_object());
  } catch (const std::exception&) {
  }
  openskp::Archive listed(bytes, 0, version, base);
  try {
    const auto list = listed.read_object_list(static_cast<uint32_t>(bytes.size()), true);
    read.insert(read.end(), list.begin(), list.end());
    listed.read_layer_run(nullptr, nullptr, true);
  } catch (const std::exception&) {
  }
  openskp::GeometryBuilder geometry;
  openskp::assemble_legacy_geometry(geometry, read, archive.slots);
  openskp::assemble_legacy_geometry(geometry, read, listed.slots);
  return 0;
}
