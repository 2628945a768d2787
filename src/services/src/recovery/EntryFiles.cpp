// The files of one recovery entry: their names, deleting them, and the entry's description file.
#include "recovery/detail/EntryFiles.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "foundation/files/RegularFile.h"

namespace recovery::detail {
namespace {

namespace fs = std::filesystem;

// A description is a few hundred bytes; anything larger is not one of ours.
constexpr uint64_t kMaxDescriptionBytes = 1 << 20;
// Seconds a system-clock time point holds without overflow, with room to spare.
constexpr int64_t kMaxSavedSeconds = int64_t{1} << 33;

// Seconds since the clock's epoch as a time point, or empty for a value that is not an integer or
// lies beyond the limit in either direction.
std::optional<std::chrono::system_clock::time_point> SavedAtFrom(const nlohmann::json& value) {
  int64_t seconds = 0;
  if (value.is_number_unsigned()) {
    const uint64_t unsigned_seconds = value.get<uint64_t>();
    // Compared while still unsigned, since a value above the signed range could turn negative in
    // the cast.
    if (unsigned_seconds > static_cast<uint64_t>(kMaxSavedSeconds)) return std::nullopt;
    seconds = static_cast<int64_t>(unsigned_seconds);
  } else if (value.is_number_integer()) {
    seconds = value.get<int64_t>();
  } else {
    return std::nullopt;
  }
  if (seconds > kMaxSavedSeconds || seconds < -kMaxSavedSeconds) return std::nullopt;
  // At nanosecond resolution the limit of 8589934592 seconds becomes about 8.59e18 ticks, under
  // the 64-bit maximum of about 9.22e18.
  return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

}  // namespace

fs::path EntryFile(const fs::path& folder, std::string_view id, std::string_view extension) {
  std::string name(id);
  name += extension;
  return folder / name;
}

// Cuts at the first dot, so a leftover such as "ab.x.tmp" still belongs to entry "ab". A name
// without a dot is returned whole, and one that starts with a dot gives an empty id.
std::string EntryIdOf(const fs::path& file_name) {
  const std::string name = file_name.string();
  return name.substr(0, name.find('.'));
}

void DeleteEntryFilesButLock(const fs::path& folder, std::string_view id) {
  // Paths are gathered first and removed afterwards, so the folder does not change under the
  // iterator.
  std::vector<fs::path> doomed;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path name = it->path().filename();
    if (EntryIdOf(name) == id && name.extension() != kLockExtension) doomed.push_back(it->path());
  }
  for (const fs::path& path : doomed) fs::remove(path, error);
}

// The file is removed while the lock is still held. Released first, it could be locked by another
// instance and then deleted from under it.
void DeleteLockFileAndRelease(const fs::path& folder, std::string_view id, FileLock& lock) {
  std::error_code error;
  fs::remove(EntryFile(folder, id, kLockExtension), error);
  lock.Release();
}

bool IsUsableModelFile(const fs::path& path) {
  std::error_code error;
  // Looks at the path itself without following a link, so a symbolic link is refused even when it
  // leads to a regular file.
  const fs::file_status status = fs::symlink_status(path, error);
  if (error || !fs::exists(status)) return false;
  return !fs::is_symlink(status) && !fs::is_directory(status);
}

std::string DescriptionText(const RecoveryInfo& info) {
  nlohmann::json object = nlohmann::json::object();
  object["appVersion"] = info.appVersion;
  object["documentPath"] = info.documentPath.string();
  object["name"] = info.name;
  if (info.savedAt) {
    // Whole seconds only; a time read back has lost its fraction. Without a time the key is left
    // out.
    object["savedAt"] = std::chrono::duration_cast<std::chrono::seconds>(info.savedAt->time_since_epoch()).count();
  }
  // Paths are bytes on this system; text that is not UTF-8 is written with replacement characters.
  return object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Fills in what it can and reports nothing: a missing, oversized or malformed description leaves
// the entry as it came, so the model can still be offered. Text fields of the wrong type are
// passed over singly.
void ReadDescription(const fs::path& path, RecoveryEntry& entry) {
  const auto bytes = files::ReadRegularFile(path, kMaxDescriptionBytes);
  if (!bytes) return;
  const nlohmann::json object = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (!object.is_object()) return;
  const auto text = [&](const char* key) -> const std::string* {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
  };
  if (const std::string* value = text("documentPath")) entry.documentPath = *value;
  if (const std::string* value = text("name")) entry.name = *value;
  if (const std::string* value = text("appVersion")) entry.appVersion = *value;
  if (const auto found = object.find("savedAt"); found != object.end()) entry.savedAt = SavedAtFrom(*found);
}

}  // namespace recovery::detail
