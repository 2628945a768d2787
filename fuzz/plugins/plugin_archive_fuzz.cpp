// A plugin package as the user hands it over in a zip archive: the archive reader, the package root, the name rules
// and the manifest checks. A package that is read is sorted, holds no ignored path, carries the digest of its files,
// and reads the same when checked again.
#include <cstdint>
#include <span>

#include "plugins/host/PluginPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto package = plugins::ReadPackageArchive(std::span(data, size));
  if (!package) {
    if (package.error().empty()) __builtin_trap();
    return 0;
  }
  if (package->files.empty() || package->digest != plugins::ComputePackageDigest(package->files)) __builtin_trap();
  for (size_t i = 0; i < package->files.size(); ++i) {
    if (plugins::IsIgnoredPackagePath(package->files[i].path)) __builtin_trap();
    if (i > 0 && !(package->files[i - 1].path < package->files[i].path)) __builtin_trap();
  }
  auto again = plugins::CheckPackageFiles(package->files);
  if (!again || *again != *package) __builtin_trap();
  return 0;
}
