// The recovery keeper: copies of the open document's unsaved work, and the offer and restore of old ones.
#include "services/recovery/RecoveryFiles.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "foundation/version/ProgramVersion.h"

namespace recovery {
namespace {

// Keeps a recovery copy of unsaved work and brings back copies left by earlier runs. Configure
// sets the folder and OpenStore locks an entry in it; without an open store the other steps do
// little or nothing. Update feeds the document's state to the scheduler, whose callback WriteStep
// encodes the project and starts a background write, and a later Update collects the result.
// OfferRecovery lists old entries, Resolve opens or discards one, and KeepRestored deletes the old
// entry once its content is written under this run's own.
constexpr std::chrono::seconds kDefaultInterval{120};
// How often a write under way is looked at, so that a failure is told without waiting for input.
constexpr double kWriteCheckSeconds = 0.1;

}  // namespace

// scheduler_ is built from clock_, so clock_ has to be declared before it in the class: members
// are initialised in declaration order.
RecoveryFiles::RecoveryFiles(RecoveryDocument& document, ShowEntries show_entries, WriteScheduler::Clock clock)
    : document_(document),
      show_entries_(std::move(show_entries)),
      clock_(std::move(clock)),
      scheduler_(MakeScheduler(kDefaultInterval)) {}

RecoveryFiles::~RecoveryFiles() = default;

// The callbacks hold this object's address, so the scheduler must not outlive the keeper.
WriteScheduler RecoveryFiles::MakeScheduler(std::chrono::seconds interval) {
  return WriteScheduler(
      interval, clock_, [this] { return WriteStep(); },
      [this] {
        if (store_) store_->Discard();
      });
}

void RecoveryFiles::Configure(std::filesystem::path folder, std::chrono::seconds interval) {
  folder_ = std::move(folder);
  scheduler_ = MakeScheduler(interval);
}

// A failure is only logged and leaves store_ empty, so a later call tries again.
void RecoveryFiles::OpenStore() {
  if (folder_.empty() || store_) return;
  auto store = RecoveryStore::Open(folder_);
  if (!store) {
    spdlog::warn("Not keeping recovery files: {}", store.error());
    return;
  }
  store_.emplace(std::move(*store));
  // The newly opened entry has no files yet, so whatever the scheduler noted as written does not
  // apply to it.
  scheduler_.ForgetWritten();
}

void RecoveryFiles::DiscardCurrent() {
  if (!store_) return;
  // Discard comes first because destroying the store removes only its lock file and would leave
  // the copy to be offered later.
  store_->Discard();
  store_.reset();
}

void RecoveryFiles::Update() {
  if (!store_) return;
  // The outer optional tells whether a write has finished, the inner result whether it succeeded.
  if (std::optional<WriteResult> result = store_->TakeWriteResult(); result && !*result) {
    spdlog::warn("Could not write a recovery file: {}", result->error());
    if (scheduler_.NoteFailure()) {
      document_.ReportError(
          "Quarvel could not keep a copy of your unsaved changes in case it closes unexpectedly. Save your work to "
          "keep it safe.");
    }
  }
  DocumentState state{.busy = document_.IsBusy(), .unsaved = document_.HasUnsavedChanges()};
  // Identity is asked for only when there is unsaved work and the document is not busy.
  if (state.unsaved && !state.busy) state.identity = document_.Identity();
  scheduler_.Tick(state);
}

double RecoveryFiles::SecondsUntilDue() const {
  if (!store_) return std::numeric_limits<double>::infinity();
  double seconds = std::numeric_limits<double>::infinity();
  if (const std::optional<int64_t> due = scheduler_.NanosecondsUntilDue()) seconds = static_cast<double>(*due) * 1e-9;
  // A result waiting to be collected shortens the wait: with 90 seconds until due, the answer is
  // 0.1.
  if (store_->HasWriteUnderWay()) seconds = std::min(seconds, kWriteCheckSeconds);
  return seconds;
}

WriteOutcome RecoveryFiles::WriteStep() {
  const auto started = std::chrono::steady_clock::now();
  auto bytes = document_.EncodeProject();
  if (!bytes) {
    // Content that cannot be encoded just now is put off, without a log line or a failure.
    if (bytes.error().unavailable) return WriteOutcome::kDeferred;
    spdlog::warn("Could not encode a recovery file: {}", bytes.error().message);
    return WriteOutcome::kFailed;
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  spdlog::info("Encoded a {} KiB recovery file in {} ms.", bytes->size() / 1024, took.count());
  // store_ is not tested here: Update returns before ticking the scheduler when there is none.
  store_->BeginWrite(std::move(*bytes), MakeInfo());
  return WriteOutcome::kStarted;
}

RecoveryInfo RecoveryFiles::MakeInfo() const {
  RecoveryInfo info;
  info.documentPath = document_.DocumentPath();
  if (!info.documentPath.empty()) info.name = info.documentPath.filename().string();
  info.savedAt = std::chrono::system_clock::now();
  info.appVersion = version::kProgramVersion;
  return info;
}

void RecoveryFiles::OfferRecovery(bool ready, bool blocked) {
  // Returning before offered_ is set lets a later call make the offer; after that it is made once
  // per keeper.
  if (blocked || !ready || offered_) return;
  offered_ = true;
  if (!store_) return;
  entries_ = store_->ListEntries();
  std::vector<RecoveryListItem> items;
  items.reserve(entries_.size());
  for (const RecoveryEntry& entry : entries_) {
    items.push_back({entry.id, entry.name, entry.documentPath.string(), entry.savedAt});
  }
  recoverable_ = !items.empty();
  if (show_entries_) show_entries_(std::move(items));
}

void RecoveryFiles::Resolve(std::string_view id, bool discard) {
  const auto found = std::ranges::find(entries_, id, &RecoveryEntry::id);
  if (found == entries_.end() || !store_) return;
  // Moved out before the erase, which would invalidate the reference. The entry leaves the list
  // whatever follows, so a second call with the same id does nothing.
  const RecoveryEntry entry = std::move(*found);
  entries_.erase(found);
  auto claim = store_->Claim(entry);
  if (!claim) {
    document_.ReportError(claim.error());
    return;
  }
  if (discard) {
    claim->Discard();
    return;
  }
  // Read before opening, so that KeepRestored can tell by a changed serial that the document was
  // really replaced.
  restore_serial_ = document_.Identity().serial;
  const std::expected<void, std::string> opened = document_.OpenRecovered(entry.modelPath, entry.documentPath);
  if (opened) {
    // Holding the claim keeps the old entry locked against other instances until KeepRestored or
    // Shutdown lets it go.
    restored_ = std::move(*claim);
  } else {
    document_.ReportError(opened.error());
  }
}

void RecoveryFiles::KeepRestored() {
  if (!restored_ || document_.IsBusy() || document_.HasPendingReplacement()) return;
  ClaimedRecovery claim = std::move(*restored_);
  // A moved-from optional still counts as full, so it is emptied by hand.
  restored_.reset();
  // Nothing was loaded (the load failed or the replacement was cancelled): the entry stays for a later run.
  if (!store_ || document_.Identity().serial == restore_serial_) return;
  // The new copy is written before the old entry is deleted, so a failed write leaves the old one
  // on disk.
  if (!WriteNow()) return;
  scheduler_.NoteWritten(document_.Identity());
  claim.Discard();
}

void RecoveryFiles::OnSaved() {
  if (store_) store_->Discard();
}

void RecoveryFiles::KeepUnsavedWork() {
  if (!store_ || document_.IsBusy() || !document_.HasUnsavedChanges()) return;
  WriteNow();
}

// Writes on the calling thread and returns the outcome directly. Callers check store_ first.
bool RecoveryFiles::WriteNow() {
  auto bytes = document_.EncodeProject();
  if (!bytes) {
    spdlog::warn("Could not encode a recovery file: {}", bytes.error().message);
    return false;
  }
  if (WriteResult written = store_->Write(std::move(*bytes), MakeInfo()); !written) {
    spdlog::warn("Could not write a recovery file: {}", written.error());
    return false;
  }
  return true;
}

void RecoveryFiles::Shutdown() {
  restored_.reset();
  if (!store_) return;
  // With unsaved changes the files stay behind, ready to be offered by a later run.
  if (!document_.HasUnsavedChanges()) store_->Discard();
  store_.reset();
}

}  // namespace recovery
