// The files of one recovery entry: every name in the folder whose part before the first "." is the entry's id.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "services/recovery/RecoveryStore.h"

namespace recovery::detail {

inline constexpr std::string_view kModelExtension = ".qrvl";
inline constexpr std::string_view kDescriptionExtension = ".json";
inline constexpr std::string_view kLockExtension = ".lock";

std::filesystem::path EntryFile(const std::filesystem::path& folder, std::string_view id, std::string_view extension);
// The part of a file name before its first ".", which names the entry the file belongs to.
std::string EntryIdOf(const std::filesystem::path& file_name);
// Deletes every file of the entry except its lock file; failures are ignored.
void DeleteEntryFilesButLock(const std::filesystem::path& folder, std::string_view id);
// Deletes the lock file while the lock is still held, then releases it: a rival that opened the file before the
// delete finds it gone once it gets the lock, so it never counts as held (see FileLock::Acquire).
void DeleteLockFileAndRelease(const std::filesystem::path& folder, std::string_view id, FileLock& lock);
// The model file exists and is neither a symbolic link nor a folder.
bool IsUsableModelFile(const std::filesystem::path& path);

// The description as written: JSON with sorted keys, two-space indent and a final newline.
std::string DescriptionText(const RecoveryInfo& info);
// Reads what a description file holds into the entry; anything missing, malformed or of the wrong type is left empty.
void ReadDescription(const std::filesystem::path& path, RecoveryEntry& entry);

}  // namespace recovery::detail
