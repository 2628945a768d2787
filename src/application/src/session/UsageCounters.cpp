// Moving the usage counters.
#include "application/session/UsageCounters.h"

#include <algorithm>

#include "foundation/text/AsciiCase.h"
#include "model/Model.h"

namespace application {

// Counts imports, saves and edits and remembers the format of the last import. A placed import
// takes the tag noted when it started; "House.OBJ" gives "obj", while a missing, long or unusual
// extension gives "other".
std::string FormatTag(const std::filesystem::path& path) {
  std::string tag = AsciiLower(path.extension().string());
  if (!tag.empty()) tag.erase(0, 1);
  const bool usable = !tag.empty() && tag.size() <= 8 &&
                      std::ranges::all_of(tag, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
  return usable ? tag : "other";
}

void UsageCounters::NoteImportStarted(const std::filesystem::path& path) {
  pending_format = FormatTag(path);
}

void UsageCounters::CountPlacedImport() {
  ++imports;
  last_format = pending_format;
}

void UsageCounters::CountOpenedFile(const std::filesystem::path& path) {
  ++imports;
  last_format = FormatTag(path);
}

void UsageCounters::CountSave() {
  ++saves;
}

void UsageCounters::ExcludeRevision(uint64_t revision) {
  excluded_revision = revision;
  has_excluded = true;
}

void UsageCounters::CountEdit(const model::Model& model) {
  const bool excluded = has_excluded && excluded_revision == model.GetRevision();
  // An exclusion is used up by the next count, whether or not its revision matched. An edit counts
  // only while the history position is at the current revision.
  has_excluded = false;
  if (!excluded && model.GetHistoryPosition() == model.GetRevision()) ++edits;
}

}  // namespace application
