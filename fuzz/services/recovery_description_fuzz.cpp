// A recovery entry's description is read at start from a folder other instances write: any bytes list the entry
// with what could be read, and a description this program writes reads back to what it holds.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "recovery/detail/EntryFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("quarvel-recovery-description-fuzz-" + std::to_string(getpid()));
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  recovery::RecoveryEntry entry;
  recovery::detail::ReadDescription(path, entry);

  // Texts that are not UTF-8 are written with replacement characters, so compare what a second round keeps.
  const recovery::RecoveryInfo info{entry.documentPath, entry.name, entry.savedAt, entry.appVersion};
  std::ofstream(path, std::ios::binary | std::ios::trunc) << recovery::detail::DescriptionText(info);
  recovery::RecoveryEntry first;
  recovery::detail::ReadDescription(path, first);
  const recovery::RecoveryInfo again{first.documentPath, first.name, first.savedAt, first.appVersion};
  std::ofstream(path, std::ios::binary | std::ios::trunc) << recovery::detail::DescriptionText(again);
  recovery::RecoveryEntry second;
  recovery::detail::ReadDescription(path, second);
  if (second.documentPath != first.documentPath || second.name != first.name || second.savedAt != first.savedAt ||
      second.appVersion != first.appVersion) {
    __builtin_trap();
  }
  if (first.savedAt != entry.savedAt) __builtin_trap();
  std::filesystem::remove(path);
  return 0;
}
