// What the Script Editor keeps in the interface state file: whether it was open, its file and the recent scripts,
// newest first.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gui::detail {

inline constexpr char kScriptEditorSection[] = "QuarvelScriptEditor";
inline constexpr size_t kRecentScriptCount = 8;

struct ScriptEditorMemory {
  bool open = false;
  // The file to reopen on the first frame.
  std::optional<std::filesystem::path> file;
  std::vector<std::filesystem::path> recent;
};

// One line of the section: "Open=1" opens, "File=" names the file, each "Recent=" adds an entry while fewer than 8
// are known; other lines are ignored.
void ReadScriptEditorLine(std::string_view line, ScriptEditorMemory& memory);
// The whole section, header and closing blank line included. A path that a line break would cut is left out.
std::string WriteScriptEditorMemory(const ScriptEditorMemory& memory);

// Whether both name one file; the same path when the file system cannot tell (a file that no longer exists).
bool SameScriptFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Puts `path` first, dropping every entry naming the same file (the same path when that cannot be told), and keeps
// the newest eight.
void AddRecentScript(std::vector<std::filesystem::path>& recent, const std::filesystem::path& path);

}  // namespace gui::detail
