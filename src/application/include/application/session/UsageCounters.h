// The usage milestones the session counts for the analytics reporter: geometry edits, saves and imports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace model {
class Model;
}  // namespace model

namespace application {

// A file's format as short lower-case text: its extension without the dot when that is 1 to 8 letters a-z or
// digits (any case), else "other".
std::string FormatTag(const std::filesystem::path& path);

struct UsageCounters {
  uint64_t edits = 0;    // commits of new operations that changed geometry
  uint64_t saves = 0;    // successful saves of a project file
  uint64_t imports = 0;  // placed imports and opened files that are not project files
  std::string last_format;
  std::string pending_format;  // the format of the import whose job is running
  uint64_t excluded_revision = 0;
  bool has_excluded = false;

  void NoteImportStarted(const std::filesystem::path& path);
  void CountPlacedImport();
  void CountOpenedFile(const std::filesystem::path& path);
  void CountSave();
  // The next geometry change at this revision (the commit of a placed import) is not an edit.
  void ExcludeRevision(uint64_t revision);
  // Called for a change set holding a geometry change. Only the commit of a new operation counts: then the model's
  // history position is its revision, which an undo or a redo leaves different.
  void CountEdit(const model::Model& model);
};

}  // namespace application
