// The command line comes from whoever starts the program: scripts, shortcuts, other programs.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input is the arguments after the program path, each ended by a NUL byte.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments{"quarvel"};
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\0', start), text.size());
    arguments.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());

  const auto parsed = app::ParseAppOptions(argv);
  if (!parsed) {
    // Help, or one of the parser's errors with its message on standard error.
    const int code = parsed.error().code;
    constexpr int kCodes[] = {0, 105, 109, 114};
    if (std::ranges::find(kCodes, code) == std::end(kCodes) || parsed.error().text.empty()) __builtin_trap();
    const auto expected_stream = code == 0 ? app::OutputStream::kStandardOutput : app::OutputStream::kStandardError;
    if (parsed.error().stream != expected_stream) __builtin_trap();
    return 0;
  }
  // The relations hold for every accepted command line.
  const app::AppOptions& options = *parsed;
  if (options.snapshots.size() > 2) __builtin_trap();
  if (options.snapshots.size() == 2 && (options.snapshots[0].kind != app::SnapshotKind::kViewport ||
                                        options.snapshots[0].path == options.snapshots[1].path)) {
    __builtin_trap();
  }
  return 0;
}
