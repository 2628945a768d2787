// The Script Editor's entry in the interface state file, read line by line as Dear ImGui splits the file: what is
// read writes an entry that reads back the same, at most eight recent scripts, and writes itself again unchanged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "StateFileLines.h"
#include "scripts/detail/ScriptEditorMemory.h"

namespace {

gui::detail::ScriptEditorMemory Read(std::string_view text) {
  gui::detail::ScriptEditorMemory read;
  fuzz_gui::ForEachEntryLine(text, [&](std::string_view line) { gui::detail::ReadScriptEditorLine(line, read); });
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto first = Read(std::string_view(reinterpret_cast<const char*>(data), size));
  if (first.recent.size() > gui::detail::kRecentScriptCount) __builtin_trap();
  const std::string written = gui::detail::WriteScriptEditorMemory(first);
  const auto second = Read(written);
  if (second.open != first.open || second.file != first.file || second.recent != first.recent) __builtin_trap();
  if (gui::detail::WriteScriptEditorMemory(second) != written) __builtin_trap();
  return 0;
}
