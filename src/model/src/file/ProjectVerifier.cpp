// The structural check of a project file, with a table limit that follows the file's size.
#include "file/detail/ProjectVerifier.h"

#include <algorithm>

namespace project {

uint32_t MaxProjectTables(uint64_t size) {
  constexpr uint64_t kLibraryDefault = 1'000'000;
  return static_cast<uint32_t>(std::max(kLibraryDefault, size / 8));
}

const Project* VerifyProjectFile(std::span<const uint8_t> file) {
  // The library's verifier asserts on buffers of 2 GiB and more, so they never reach it.
  if (file.size() < 12 || file.size() >= FLATBUFFERS_MAX_BUFFER_SIZE) return nullptr;
  flatbuffers::Verifier::Options options;
  options.max_tables = MaxProjectTables(file.size());
  flatbuffers::Verifier verifier(file.data(), file.size(), options);
  if (!VerifySizePrefixedProjectBuffer(verifier)) return nullptr;
  return GetSizePrefixedProject(file.data());
}

}  // namespace project
