// SKP files arrive from users: recognising the header, finding and opening the zip container and reading each entry
// under its guards must refuse what they can't trust without crashing or allocating without bound.
#include <cstdint>
#include <span>

#include "container/detail/Container.h"
#include "container/detail/Header.h"
#include "openskp/ParseError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  openskp::has_skp_header(file);
  openskp::read_version_text(file);
  openskp::is_legacy_container(file);
  try {
    openskp::SkpContainer container = openskp::open_container(file);
    for (const std::string& name : container.entry_names) {
      const auto bytes = openskp::read_zip_entry(container, name);
      if (bytes && bytes->size() > openskp::kMaxEntryBytes) __builtin_trap();
      if (bytes && name == "meta/meta.dat") openskp::read_meta_units(*bytes);
    }
    if (container.bytes_unpacked > openskp::kMaxParseEntryBytes) __builtin_trap();
  } catch (const openskp::SkpParseError&) {
  }
  return 0;
}
