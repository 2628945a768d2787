// The App's keeper of recovery files: once per frame it decides whether the open document needs a fresh copy,
// encodes it and starts the write; once after start it offers what earlier runs left behind, and restores or
// deletes what the user picks.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/SteadyClock.h"
#include "services/recovery/RecoveryDocument.h"
#include "services/recovery/RecoveryStore.h"
#include "services/recovery/WriteScheduler.h"

namespace recovery {

// One entry as the recovery dialog shows it.
struct RecoveryListItem {
  std::string id;
  std::string name;
  std::string documentPath;
  std::optional<std::chrono::system_clock::time_point> savedAt;
  friend bool operator==(const RecoveryListItem&, const RecoveryListItem&) = default;
};

class RecoveryFiles {
 public:
  using ShowEntries = std::function<void(std::vector<RecoveryListItem>)>;

  RecoveryFiles(RecoveryDocument& document, ShowEntries show_entries,
                WriteScheduler::Clock clock = services::SteadyNanoseconds);
  // Releases a restored claim and closes the store without deleting anything.
  ~RecoveryFiles();
  RecoveryFiles(const RecoveryFiles&) = delete;
  RecoveryFiles& operator=(const RecoveryFiles&) = delete;

  // Sets the folder and starts the scheduler afresh with the interval; does not open the store.
  void Configure(std::filesystem::path folder, std::chrono::seconds interval);
  void OpenStore();
  // Deletes this window's copy and closes the store, so that no further copy is written: the user turned the copies
  // off, or discarded the changes they hold.
  void DiscardCurrent();

  void NoteInput() { scheduler_.NoteInput(); }
  void Update();
  // Seconds until the keeper has work without any input: a copy falls due, or a write under way is to be checked;
  // infinity when nothing waits.
  [[nodiscard]] double SecondsUntilDue() const;
  // `ready`: the interface has been drawn once; `blocked`: a model from the command line is still to open, or the
  // session is busy.
  void OfferRecovery(bool ready, bool blocked);
  [[nodiscard]] bool HasOffered() const { return offered_; }
  [[nodiscard]] bool HasRecoverable() const { return recoverable_; }
  // Restores the entry the user picked, or deletes it when `discard`.
  void Resolve(std::string_view id, bool discard);
  void KeepRestored();
  // The document was saved: its copy is no longer needed.
  void OnSaved();
  // Writes the unsaved changes at once, whether or not a copy was due, for a run that ends without asking the user.
  void KeepUnsavedWork();
  void Shutdown();

 private:
  WriteScheduler MakeScheduler(std::chrono::seconds interval);
  WriteOutcome WriteStep();
  // Encodes and writes the document's copy on this thread, logging a failure; whether the copy was written.
  bool WriteNow();
  RecoveryInfo MakeInfo() const;

  RecoveryDocument& document_;
  ShowEntries show_entries_;
  WriteScheduler::Clock clock_;
  std::filesystem::path folder_;
  std::optional<RecoveryStore> store_;
  WriteScheduler scheduler_;
  bool offered_ = false;
  bool recoverable_ = false;
  std::vector<RecoveryEntry> entries_;
  std::optional<ClaimedRecovery> restored_;
  uint64_t restore_serial_ = 0;
};

}  // namespace recovery
