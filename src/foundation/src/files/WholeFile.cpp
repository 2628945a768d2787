// Reading and writing a small file's whole content in one call.
#include "foundation/files/WholeFile.h"

#include "foundation/files/AtomicFile.h"
#include "foundation/files/RegularFile.h"

std::string ReadFileToString(const std::filesystem::path& path) {
  return files::ReadRegularFileText(path, kMaxWholeFileBytes).value_or(std::string());
}

std::expected<void, std::string> WriteStringToFile(const std::filesystem::path& path, std::string_view bytes) {
  auto replaced = files::ReplaceFileAtomically(path, bytes);
  if (!replaced) return std::unexpected(replaced.error().Message());
  return {};
}
