// Loading and saving "preferences.json": every save re-reads the file and merges into what it holds now.
#include <algorithm>
#include <system_error>
#include <utility>

#include "foundation/files/AtomicFile.h"
#include "foundation/files/RegularFile.h"
#include "preferences/detail/PreferencesJson.h"
#include "services/preferences/Preferences.h"

namespace preferences {
namespace {

namespace fs = std::filesystem;

// Far more than any settings take; a larger file is not read (and a save keeps it for the user to repair).
constexpr uint64_t kMaxPreferencesBytes = 16 << 20;

// The file's current text; empty when there is no file. A file that exists but cannot be read is an error, so a
// save never replaces settings it could not see.
std::expected<std::string, std::string> ReadCurrentText(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return std::string();
  auto text = files::ReadRegularFileText(path, kMaxPreferencesBytes);
  if (!text) return std::unexpected("Could not read '" + path.string() + "'");
  return std::move(*text);
}

bool IsBlank(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

}  // namespace

UserPreferences LoadPreferences(const std::filesystem::path& path) {
  return ParsePreferences(files::ReadRegularFileText(path, kMaxPreferencesBytes).value_or(std::string()));
}

std::expected<void, std::string> SavePreference(const std::filesystem::path& path, const UserPreferences& record,
                                                Setting setting) {
  const auto not_saved = [](const std::string& why) { return std::unexpected("Preferences were not saved: " + why); };
  const auto current = ReadCurrentText(path);
  if (!current) return not_saved(current.error());
  // A blank file holds no settings yet; anything else that is not an object may be the user's own edit gone wrong
  // and is kept for them to repair.
  nlohmann::json object = nlohmann::json::object();
  if (!IsBlank(*current)) {
    auto parsed = detail::ParseObject(*current);
    if (!parsed) return not_saved("'" + path.string() + "' does not hold a JSON object and was left unchanged");
    object = std::move(*parsed);
  }
  const auto replaced = files::ReplaceFileAtomically(path, detail::MergeIntoObject(record, setting, std::move(object)));
  if (replaced) return {};
  if (replaced.error().KeptOldContent()) return not_saved(replaced.error().Message());
  return std::unexpected(replaced.error().Message());
}

}  // namespace preferences
