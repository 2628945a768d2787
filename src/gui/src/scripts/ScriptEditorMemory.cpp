// What the Script Editor keeps in the interface state file: open, its file and the recent scripts.
#include "scripts/detail/ScriptEditorMemory.h"

#include <algorithm>
#include <system_error>

namespace gui::detail {
namespace {

// Turns the editor's remembered state into lines of text and back, and keeps the recent list in
// order, newest first. Paths cross as UTF-8 in both directions. Reading fills the given memory
// line by line, so what a line does not name stays as it was, and writing leaves out paths that
// could not be read back from a single line.
std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

std::filesystem::path FromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A line break or a zero byte would end the line early and let the rest read as lines of its own.
bool FitsOneLine(const std::string& text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

}  // namespace

bool SameScriptFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(a, b, error);
  // The file system cannot compare files that do not exist, for instance, so an error falls back
  // to comparing the paths as written.
  return error ? a == b : same;
}

void ReadScriptEditorLine(std::string_view line, ScriptEditorMemory& memory) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view key = line.substr(0, equals);
  const std::string_view value = line.substr(equals + 1);
  if (key == "Open") {
    memory.open = value == "1";
  } else if (key == "File" && !value.empty()) {
    memory.file = FromUtf8(value);
  } else if (key == "Recent" && !value.empty() && memory.recent.size() < kRecentScriptCount) {
    memory.recent.push_back(FromUtf8(value));
  }
}

std::string WriteScriptEditorMemory(const ScriptEditorMemory& memory) {
  std::string text = std::string("[") + kScriptEditorSection + "][State]\n";
  text += memory.open ? "Open=1\n" : "Open=0\n";
  if (memory.file) {
    if (const std::string file = Utf8(*memory.file); !file.empty() && FitsOneLine(file)) text += "File=" + file + "\n";
  }
  for (const std::filesystem::path& path : memory.recent) {
    if (const std::string entry = Utf8(path); !entry.empty() && FitsOneLine(entry)) text += "Recent=" + entry + "\n";
  }
  text += "\n";
  return text;
}

void AddRecentScript(std::vector<std::filesystem::path>& recent, const std::filesystem::path& path) {
  // Removing the old entry first moves a reopened script to the front without a duplicate. The
  // path must not refer to an element of this list, since erasing shifts them before the
  // insertion.
  std::erase_if(recent, [&](const std::filesystem::path& entry) { return SameScriptFile(entry, path); });
  recent.insert(recent.begin(), path);
  if (recent.size() > kRecentScriptCount) recent.resize(kRecentScriptCount);
}

}  // namespace gui::detail
