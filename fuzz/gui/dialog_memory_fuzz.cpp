// The file dialog's entry in the interface state file, read line by line as Dear ImGui splits the file (at line
// feeds and carriage returns, each line ending at a zero byte): what is read writes an entry that reads back to the
// same folder, bookmarks and views, and that entry writes itself again unchanged.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "StateFileLines.h"
#include "files/detail/DialogMemory.h"

namespace {

struct Remembered {
  gui::detail::DialogMemory memory;
  std::vector<std::filesystem::path> bookmarks;
};

Remembered Read(std::string_view text) {
  Remembered read;
  fuzz_gui::ForEachEntryLine(
      text, [&](std::string_view line) { gui::detail::ReadDialogMemoryLine(line, read.memory, read.bookmarks); });
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Remembered first = Read(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string written = gui::detail::WriteDialogMemory(first.memory, first.bookmarks);
  const Remembered second = Read(written);
  if (second.memory.directory.native() != first.memory.directory.native()) __builtin_trap();
  if (second.bookmarks.size() != first.bookmarks.size()) __builtin_trap();
  for (size_t n = 0; n < first.bookmarks.size(); ++n) {
    if (second.bookmarks[n].native() != first.bookmarks[n].native()) __builtin_trap();
  }
  if (second.memory.imageView != first.memory.imageView || second.memory.fileView != first.memory.fileView) {
    __builtin_trap();
  }
  if (gui::detail::WriteDialogMemory(second.memory, second.bookmarks) != written) __builtin_trap();
  return 0;
}
