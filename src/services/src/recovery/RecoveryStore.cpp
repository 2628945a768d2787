// The recovery folder: this instance's locked entry, its writes, and the entries nobody holds.
#include "services/recovery/RecoveryStore.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <random>
#include <set>
#include <system_error>
#include <utility>

#include "model/project/ProjectFiles.h"
#include "recovery/detail/EntryFiles.h"

namespace recovery {
namespace {

namespace fs = std::filesystem;
using detail::EntryFile;
using detail::kDescriptionExtension;
using detail::kLockExtension;
using detail::kModelExtension;

// Manages a folder in which each entry is a set of files sharing an id, and a held lock file marks
// the entry as in use. Open draws an id and locks it; BeginWrite and Write then store the model
// and its description under that id. One background write runs at a time, and its result waits in
// the shared state until TakeWriteResult collects it. ListEntries finds entries whose lock is
// free, and Claim takes such a lock so that one instance alone restores or discards the entry.
constexpr int kIdAttempts = 8;

std::string DrawEntryId() {
  uint32_t halves[2] = {0, 0};
  // A short read leaves zeros; the monotonic clock below still varies the seed.
  [[maybe_unused]] const ssize_t got = getrandom(halves, sizeof halves, 0);
  const uint64_t random = (uint64_t{halves[0]} << 32) | halves[1];
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::mt19937_64 generator(random ^ static_cast<uint64_t>(std::chrono::nanoseconds(now).count()));
  // Always 16 digits with leading zeros, so 255 becomes "00000000000000ff". It holds no dot, so
  // EntryIdOf recovers it whole from a file name.
  return fmt::format("{:016x}", generator());
}

// Writes the text beside the target, flushes it to disk and renames it over the target, so a crash leaves the old
// description or the new one, never a torn one.
WriteResult WriteDescription(const fs::path& path, const std::string& text) {
  fs::path temporary = path;
  temporary += ".tmp";
  std::error_code error;
  const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool written = descriptor >= 0;
  for (size_t done = 0; written && done < text.size();) {
    const ssize_t count = write(descriptor, text.data() + done, text.size() - done);
    // An interrupted call wrote nothing and is repeated. A count of zero is treated as failure, or
    // the loop might never end.
    if (count < 0 && errno == EINTR) continue;
    written = count > 0;
    if (written) done += static_cast<size_t>(count);
  }
  written = written && fsync(descriptor) == 0;
  // close stands first so that it runs even after a failed write; its own failure counts too.
  if (descriptor >= 0) written = close(descriptor) == 0 && written;
  if (!written) {
    fs::remove(temporary, error);
    return std::unexpected(std::string("Could not write the recovery file's description"));
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    fs::remove(temporary, error);
    return std::unexpected(std::string("Could not replace the recovery file's description"));
  }
  return {};
}

// The model goes first because it is the part an entry cannot do without: ListEntries still offers
// one that lacks a description but deletes one that lacks a model.
WriteResult WriteEntry(const fs::path& folder, const std::string& id, const std::vector<uint8_t>& bytes,
                       const RecoveryInfo& info) {
  const auto model = model::project::WriteProjectFile(EntryFile(folder, id, kModelExtension), bytes);
  if (!model) return std::unexpected("Could not write the recovery file: " + model.error());
  return WriteDescription(EntryFile(folder, id, kDescriptionExtension), detail::DescriptionText(info));
}

// Newest first, entries without a time last; the sort is stable, so ties keep their id order.
bool ListedBefore(const RecoveryEntry& a, const RecoveryEntry& b) {
  if (a.savedAt.has_value() != b.savedAt.has_value()) return a.savedAt.has_value();
  // Past the line above, both times are present or both absent, so testing one is enough before
  // reading the other. Two absent times compare as equal.
  return a.savedAt && *a.savedAt > *b.savedAt;
}

}  // namespace

struct RecoveryStore::State {
  fs::path folder;
  std::string id;
  FileLock lock;
  // Declared after the lock and so destroyed before it. A future from std::async waits in its
  // destructor, so the write ends while the entry is still locked.
  std::future<WriteResult> pending;
  std::optional<WriteResult> finished;

  // Waits for the pending write and keeps its result for TakeWriteResult.
  void SettlePending() {
    if (pending.valid()) finished = pending.get();
  }
};

ClaimedRecovery::ClaimedRecovery(RecoveryEntry entry, fs::path folder, FileLock lock)
    : entry_(std::move(entry)), folder_(std::move(folder)), lock_(std::move(lock)) {}

// Deletes the entry's files, then its lock file. Without a held lock it does nothing, since the
// entry may by then belong to someone else.
void ClaimedRecovery::Discard() {
  if (!lock_.IsHeld()) return;
  detail::DeleteEntryFilesButLock(folder_, entry_.id);
  detail::DeleteLockFileAndRelease(folder_, entry_.id, lock_);
}

std::expected<RecoveryStore, std::string> RecoveryStore::Open(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected("Could not create the recovery folder: " + error.message());
  for (int attempt = 0; attempt < kIdAttempts; ++attempt) {
    std::string id = DrawEntryId();
    // An id whose model already exists belongs to an earlier entry, and taking it would overwrite
    // that work. Another id is drawn, up to eight in all.
    if (fs::exists(EntryFile(folder, id, kModelExtension), error)) continue;
    std::optional<FileLock> lock = FileLock::Acquire(EntryFile(folder, id, kLockExtension));
    if (!lock) continue;
    auto state = std::make_unique<State>(State{folder, std::move(id), std::move(*lock), {}, {}});
    return RecoveryStore(std::move(state));
  }
  return std::unexpected("Could not lock a recovery file in " + folder.string());
}

RecoveryStore::RecoveryStore(std::unique_ptr<State> state) : state_(std::move(state)) {}
RecoveryStore::RecoveryStore(RecoveryStore&&) noexcept = default;
RecoveryStore& RecoveryStore::operator=(RecoveryStore&&) noexcept = default;

RecoveryStore::~RecoveryStore() {
  // A moved-from store has no state and nothing to clean up.
  if (!state_) return;
  // The write must end before the lock goes, or it would change files another instance could
  // already have claimed. Model and description are left in place; Discard is what deletes them.
  if (state_->pending.valid()) state_->pending.wait();
  detail::DeleteLockFileAndRelease(state_->folder, state_->id, state_->lock);
}

const std::string& RecoveryStore::OwnId() const {
  return state_->id;
}
const fs::path& RecoveryStore::Folder() const {
  return state_->folder;
}

std::vector<RecoveryEntry> RecoveryStore::ListEntries() {
  const fs::path& folder = state_->folder;
  // The set folds an entry's several files into one id and supplies the id order that the stable
  // sort keeps for ties.
  std::set<std::string> ids;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string id = detail::EntryIdOf(it->path().filename());
    if (!id.empty() && id != state_->id) ids.insert(std::move(id));
  }
  std::vector<RecoveryEntry> entries;
  for (const std::string& id : ids) {
    std::optional<FileLock> lock = FileLock::Acquire(EntryFile(folder, id, kLockExtension));
    if (!lock) continue;  // another window owns it
    RecoveryEntry entry{.id = id, .modelPath = EntryFile(folder, id, kModelExtension)};
    // Nothing can be restored without a model, so the remains are cleared away under the lock just
    // taken.
    if (!detail::IsUsableModelFile(entry.modelPath)) {
      detail::DeleteEntryFilesButLock(folder, id);
      detail::DeleteLockFileAndRelease(folder, id, *lock);
      continue;
    }
    detail::ReadDescription(EntryFile(folder, id, kDescriptionExtension), entry);
    // The lock is released at the end of each pass, so a listed entry is not reserved. Claim locks
    // and checks it again.
    entries.push_back(std::move(entry));
  }
  std::ranges::stable_sort(entries, ListedBefore);
  return entries;
}

std::expected<ClaimedRecovery, std::string> RecoveryStore::Claim(const RecoveryEntry& entry) {
  // The running session already holds its own lock, so without this test the caller would be told
  // that another window has it.
  if (entry.id.empty() || entry.id == state_->id) {
    return std::unexpected(std::string("This recovery file belongs to the running session"));
  }
  std::optional<FileLock> lock = FileLock::Acquire(EntryFile(state_->folder, entry.id, kLockExtension));
  if (!lock) return std::unexpected(std::string("Another Quarvel window is using this recovery file"));
  if (!detail::IsUsableModelFile(entry.modelPath)) {
    return std::unexpected(std::string("The recovery file no longer exists"));
  }
  return ClaimedRecovery(entry, state_->folder, std::move(*lock));
}

void RecoveryStore::BeginWrite(std::vector<uint8_t> bytes, RecoveryInfo info) {
  // Waits for an earlier write, so two never work on the same files at once; the caller blocks for
  // that long.
  state_->SettlePending();
  // The task owns copies of the folder and id and does not touch the state. The async policy
  // starts it at once, where a deferred task would never report ready to TakeWriteResult.
  state_->pending =
      std::async(std::launch::async, [folder = state_->folder, id = state_->id, bytes = std::move(bytes),
                                      info = std::move(info)] { return WriteEntry(folder, id, bytes, info); });
}

WriteResult RecoveryStore::Write(std::vector<uint8_t> bytes, RecoveryInfo info) {
  state_->SettlePending();
  return WriteEntry(state_->folder, state_->id, bytes, info);
}

std::optional<WriteResult> RecoveryStore::TakeWriteResult() {
  // A zero wait only polls, so the caller is not held up by a write still running.
  if (state_->pending.valid() && state_->pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    state_->finished = state_->pending.get();
  }
  // Each result is handed out once; the next call finds nothing until another write ends.
  return std::exchange(state_->finished, std::nullopt);
}

// Also true for a finished result not yet collected, so that RecoveryFiles keeps checking until it
// has taken it.
bool RecoveryStore::HasWriteUnderWay() const {
  return state_->pending.valid() || state_->finished.has_value();
}

void RecoveryStore::Discard() {
  // A write still running could create the files again after their deletion, so it is waited for
  // first. Its result is dropped, and the lock stays held for later writes.
  if (state_->pending.valid()) state_->pending.wait();
  state_->pending = {};
  state_->finished.reset();
  detail::DeleteEntryFilesButLock(state_->folder, state_->id);
}

}  // namespace recovery
