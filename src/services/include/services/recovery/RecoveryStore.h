// Copies of unsaved work in one folder, so that a later run can offer them after this one ended with unsaved changes
// or stopped unexpectedly. Every running instance owns one entry, named by a random id, and holds the entry's lock
// file locked while its store is open; an entry whose lock nobody holds belongs to no running instance.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace recovery {

// The description kept beside an entry's model file.
struct RecoveryInfo {
  std::filesystem::path documentPath;  // empty for a document never saved
  std::string name;                    // the document's file name, empty without a path
  std::optional<std::chrono::system_clock::time_point> savedAt;
  std::string appVersion;
};

struct RecoveryEntry {
  std::string id;
  std::filesystem::path modelPath;
  std::filesystem::path documentPath;
  std::string name;
  std::optional<std::chrono::system_clock::time_point> savedAt;
  std::string appVersion;
};

// An exclusive lock on one lock file, held while the object lives.
class FileLock {
 public:
  // Creates the file when missing (never truncates). None when another open file holds the lock, in this process
  // or another, or when the path no longer names the file that was locked (it was unlinked and made anew meanwhile).
  static std::optional<FileLock> Acquire(const std::filesystem::path& path);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  [[nodiscard]] bool IsHeld() const { return descriptor_ >= 0; }
  void Release();

 private:
  explicit FileLock(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
};

// An entry this instance claimed from the list. Destroying it releases the lock and leaves the files.
class ClaimedRecovery {
 public:
  ClaimedRecovery(RecoveryEntry entry, std::filesystem::path folder, FileLock lock);
  ClaimedRecovery(ClaimedRecovery&&) noexcept = default;
  ClaimedRecovery& operator=(ClaimedRecovery&&) noexcept = default;

  [[nodiscard]] const RecoveryEntry& Entry() const { return entry_; }
  // Deletes the entry's files, the lock file last; nothing when the claim holds no lock.
  void Discard();

 private:
  RecoveryEntry entry_;
  std::filesystem::path folder_;
  FileLock lock_;
};

using WriteResult = std::expected<void, std::string>;

class RecoveryStore {
 public:
  // Creates the folder and locks a fresh entry id in it, or says why not.
  static std::expected<RecoveryStore, std::string> Open(const std::filesystem::path& folder);

  RecoveryStore(RecoveryStore&&) noexcept;
  RecoveryStore& operator=(RecoveryStore&&) noexcept;
  // Waits for a pending write, releases the own lock and deletes the lock file; the own model and description stay
  // for the next run to offer.
  ~RecoveryStore();

  [[nodiscard]] const std::string& OwnId() const;
  [[nodiscard]] const std::filesystem::path& Folder() const;

  // The entries no running instance owns: those with a time first, newest first, then the rest, ties by id.
  // Entries without a usable model file are deleted on the way.
  std::vector<RecoveryEntry> ListEntries();
  std::expected<ClaimedRecovery, std::string> Claim(const RecoveryEntry& entry);

  // Writes the own entry on a worker thread; the outcome comes through TakeWriteResult.
  void BeginWrite(std::vector<uint8_t> bytes, RecoveryInfo info);
  // The same write done at once.
  WriteResult Write(std::vector<uint8_t> bytes, RecoveryInfo info);
  // Never blocks: the result of a finished write, once; a later result replaces one not yet taken.
  std::optional<WriteResult> TakeWriteResult();
  // A write started, its result not yet taken.
  [[nodiscard]] bool HasWriteUnderWay() const;
  // Deletes the own entry's files but its lock file, dropping any result; the store keeps its lock.
  void Discard();

 private:
  struct State;
  explicit RecoveryStore(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace recovery
