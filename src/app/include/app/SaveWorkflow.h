// Saving the open project and leaving it: plain save, save under a new name, the unsaved-changes prompt shown
// before the document is replaced or the program quits, the overwrite confirmation and the save dialog's answer.
// It only decides; every effect goes through its host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace app {

class SaveWorkflow {
 public:
  class Host {
   public:
    virtual ~Host() = default;
    // A document is open and the session is idle.
    [[nodiscard]] virtual bool IsDocumentAvailable() const = 0;
    // Empty when the document was never saved.
    [[nodiscard]] virtual std::filesystem::path DocumentPath() const = 0;
    // Writes the project there; on failure the host has reported why.
    virtual bool SaveAs(const std::filesystem::path& path) = 0;
    // False when the dialog could not open; the answer arrives through CompleteSaveDialog.
    virtual bool ShowSaveDialog(const std::filesystem::path& default_name) = 0;
    // Lets the session continue or drop the open or new document it holds back behind the prompt.
    virtual void ResolvePendingReplacement(bool proceed) = 0;
    // Ends the program without another quit request.
    virtual void Quit() = 0;
    virtual void ReportMessage(std::string message) = 0;
  };

  enum class PromptAnswer : int32_t { kSave = 0, kDiscard = 1, kCancel = 2 };

  explicit SaveWorkflow(Host& host) : host_(&host) {}

  void RequestSave(bool save_as);
  // Any answer outside the three choices is ignored.
  void ResolveDiscard(int32_t answer);
  void ConfirmOverwrite(bool overwrite);
  // None when the dialog was cancelled.
  void CompleteSaveDialog(const std::optional<std::filesystem::path>& chosen);
  void RequestQuit();

  [[nodiscard]] bool IsQuitPending() const;
  // A quit is pending or an overwrite confirmation waits.
  [[nodiscard]] bool IsBusy() const;
  // Whether the interface shows the unsaved-changes prompt, given whether the session holds back a replacement.
  [[nodiscard]] bool ShouldPromptDiscard(bool has_pending_replacement) const;
  // The existing file that waits for the overwrite confirmation.
  [[nodiscard]] const std::optional<std::filesystem::path>& OverwritePath() const { return overwrite_path_; }

 private:
  // Bit 0: a quit is pending; bit 1: a save answers the prompt.
  enum State : uint32_t { kIdle = 0, kQuitPending = 1, kSavingForPrompt = 2, kSavingForPromptAndQuit = 3 };

  [[nodiscard]] bool IsSavingForPrompt() const { return (state_ & kSavingForPrompt) != 0; }
  void SaveTo(const std::filesystem::path& path);
  void Finish(bool saved);
  void Cancel();

  Host* host_;
  uint32_t state_ = kIdle;
  std::optional<std::filesystem::path> overwrite_path_;
};

}  // namespace app
