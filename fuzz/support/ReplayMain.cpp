// Runs one of a replay program's fuzz targets over files and folders of inputs, so seeds and found crashes replay as
// ordinary tests: replay <target> <file or folder>...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "ReplayTargets.h"

namespace {

using TestOneInput = decltype(fuzzing::ReplayTarget::test_one_input);

bool Replay(TestOneInput test_one_input, const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
  // A buffer of exactly the input's length, so reading one byte past the end is caught as under the fuzzer.
  const auto exact = std::make_unique_for_overwrite<uint8_t[]>(bytes.size());
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
  test_one_input(exact.get(), bytes.size());
  return true;
}

std::vector<std::filesystem::path> InputFiles(const std::filesystem::path& path) {
  if (!std::filesystem::is_directory(path)) return {path};
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::ranges::sort(files);
  return files;
}

TestOneInput FindTarget(std::string_view name) {
  const auto targets = fuzzing::ReplayTargets();
  const auto found = std::ranges::find(targets, name, &fuzzing::ReplayTarget::name);
  if (found != targets.end()) return found->test_one_input;
  std::fprintf(stderr, "no fuzz target %.*s here; this program holds:", static_cast<int>(name.size()), name.data());
  for (const auto& target : targets)
    std::fprintf(stderr, " %.*s", static_cast<int>(target.name.size()), target.name.data());
  std::fprintf(stderr, "\n");
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <target> <input file or folder>...\n", argv[0]);
    return 1;
  }
  const TestOneInput test_one_input = FindTarget(argv[1]);
  if (test_one_input == nullptr) return 1;
  size_t replayed = 0;
  bool all_read = true;
  for (int i = 2; i < argc; ++i) {
    for (const auto& file : InputFiles(argv[i])) {
      all_read = Replay(test_one_input, file) && all_read;
      ++replayed;
    }
  }
  std::fprintf(stderr, "replayed %zu inputs\n", replayed);
  return all_read && replayed > 0 ? 0 : 1;
}
