// The decisions of saving and leaving a project: save, save as, the unsaved-changes prompt and overwriting.
#include "app/SaveWorkflow.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "model/project/ProjectFiles.h"

namespace app {
namespace {

// Carries a save through its dialog, overwrite question and result, and settles what was waiting
// for it. state_ combines a pending quit with a save begun from the unsaved-changes prompt, and
// overwrite_path_ holds a destination awaiting confirmation. Each prompted save ends in Finish or
// Cancel, which quit or resolve the pending replacement.
constexpr const char* kProjectExtension = ".qrvl";

std::filesystem::path DefaultProjectName(const std::filesystem::path& document_path) {
  // A document at "plans/house.txt" suggests "house.qrvl"; one without a path suggests
  // "Untitled.qrvl".
  std::filesystem::path name =
      document_path.empty() ? std::filesystem::path("Untitled.qrvl") : document_path.filename();
  return name.replace_extension(kProjectExtension);
}

enum class Destination { kExists, kMissing, kUnknown };

struct DestinationStatus {
  Destination destination = Destination::kUnknown;
  std::string error;
};

// Any entry at the path counts as existing, a dangling link included.
DestinationStatus CheckDestination(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0) return {Destination::kExists, {}};
  const int error = errno;
  // ENOTDIR means a parent in the path is not a folder, so nothing can exist there. Other errors,
  // such as a denied permission, leave the answer open, and then nothing is saved.
  if (error == ENOENT || error == ENOTDIR) return {Destination::kMissing, {}};
  return {Destination::kUnknown, std::error_code(error, std::generic_category()).message()};
}

}  // namespace

void SaveWorkflow::RequestSave(bool save_as) {
  if (!host_->IsDocumentAvailable()) {
    Cancel();
    return;
  }
  const std::filesystem::path path = host_->DocumentPath();
  if (save_as || !model::project::HasProjectExtension(path)) {
    if (host_->ShowSaveDialog(DefaultProjectName(path))) return;
    // Another dialog holds the interface: the question that led here stays open, so a pending quit or a held-back
    // document is asked about again once that dialog is done.
    state_ &= kQuitPending;
    host_->ReportMessage("Finish the open file dialog first.");
    return;
  }
  SaveTo(path);
}

void SaveWorkflow::ResolveDiscard(int32_t answer) {
  // Read first, because the cases below overwrite state_.
  const bool quit_pending = IsQuitPending();
  switch (static_cast<PromptAnswer>(answer)) {
    case PromptAnswer::kCancel:
      state_ = kIdle;
      host_->ResolvePendingReplacement(false);
      return;
    case PromptAnswer::kDiscard:
      state_ = kIdle;
      if (quit_pending) {
        host_->Quit();
      } else {
        host_->ResolvePendingReplacement(true);
      }
      return;
    case PromptAnswer::kSave:
      // Must be set before RequestSave, which may save at once: Finish does nothing unless a
      // prompted save is marked.
      state_ = quit_pending ? kSavingForPromptAndQuit : kSavingForPrompt;
      RequestSave(false);
      return;
  }
}

void SaveWorkflow::ConfirmOverwrite(bool overwrite) {
  // Cleared before saving, so the question counts as answered whatever the save's result.
  std::optional<std::filesystem::path> path = std::exchange(overwrite_path_, std::nullopt);
  if (path && overwrite) {
    SaveTo(*path);
  } else {
    Cancel();
  }
}

void SaveWorkflow::CompleteSaveDialog(const std::optional<std::filesystem::path>& chosen) {
  if (!chosen) {
    Cancel();
    return;
  }
  auto path = model::project::NormalizeProjectPath(*chosen);
  if (!path) {
    host_->ReportMessage(std::move(path.error()));
    Cancel();
    return;
  }
  const DestinationStatus status = CheckDestination(*path);
  switch (status.destination) {
    case Destination::kExists:
      // Nothing is written yet; state_ also stays as it is until ConfirmOverwrite continues or
      // cancels.
      overwrite_path_ = std::move(*path);
      return;
    case Destination::kMissing:
      SaveTo(*path);
      return;
    case Destination::kUnknown:
      host_->ReportMessage("Could not check the project destination: " + status.error);
      Cancel();
      return;
  }
}

void SaveWorkflow::RequestQuit() {
  // Adds the flag without clearing others, so a prompted save already under way quits once it
  // succeeds.
  state_ |= kQuitPending;
}

bool SaveWorkflow::IsQuitPending() const {
  return (state_ & kQuitPending) != 0;
}

bool SaveWorkflow::IsBusy() const {
  return IsQuitPending() || overwrite_path_.has_value();
}

bool SaveWorkflow::ShouldPromptDiscard(bool has_pending_replacement) const {
  return !IsSavingForPrompt() && !overwrite_path_ && (IsQuitPending() || has_pending_replacement);
}

void SaveWorkflow::SaveTo(const std::filesystem::path& path) {
  Finish(host_->SaveAs(path));
}

void SaveWorkflow::Finish(bool saved) {
  // An ordinary save has no prompt waiting, so it leaves state_ and any replacement alone.
  if (!IsSavingForPrompt()) return;
  // A failed save also drops the pending quit, so the program stays open with the unsaved work.
  const bool quit = saved && IsQuitPending();
  state_ = kIdle;
  if (quit) {
    host_->Quit();
  } else {
    host_->ResolvePendingReplacement(saved);
  }
}

void SaveWorkflow::Cancel() {
  if (!IsSavingForPrompt()) return;
  state_ = kIdle;
  host_->ResolvePendingReplacement(false);
}

}  // namespace app
