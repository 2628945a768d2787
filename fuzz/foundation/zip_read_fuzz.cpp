// Zip archives arrive from users: plugin packages, material files and SketchUp models.
#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/zip/ReadArchive.h"

namespace {

// An accepted name stays inside the folder it is unpacked to.
bool IsContainedName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/' || name.find('\\') != std::string_view::npos) {
    return false;
  }
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> archive(data, size);
  // Small limits keep each run fast while still reaching the refusals for too many entries and bytes.
  const zip::Limits limits{.maxEntries = 64, .maxUnpackedBytes = 1 << 20};
  for (const auto separators : {zip::PathSeparators::kSlash, zip::PathSeparators::kSlashOrBackslash}) {
    const auto entries = zip::ReadArchive(archive, limits, separators);
    if (!entries) continue;
    uint64_t unpacked = 0;
    for (const auto& entry : *entries) {
      if (!IsContainedName(entry.name)) __builtin_trap();
      unpacked += entry.data.size();
    }
    if (entries->size() > limits.maxEntries || unpacked > limits.maxUnpackedBytes) __builtin_trap();
  }
  return 0;
}
