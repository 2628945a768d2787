// The Recover unsaved changes dialog: the recovery files a previous run left behind, each restored or discarded,
// or all kept for the next start.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/actions/HostAction.h"
#include "services/recovery/RecoveryFiles.h"

namespace gui::detail {

using RecoveryOffer = recovery::RecoveryListItem;
using RecoveryResolution = application::ResolveRecoveryAction;

// A path longer than 60 bytes as "..." and its last 60 bytes, starting on a whole UTF-8 character.
[[nodiscard]] std::string ShortRecoveryPath(std::string_view path);
// Local time as "%Y-%m-%d %H:%M", or "Unknown time".
[[nodiscard]] std::string RecoveryTimeText(const std::optional<std::chrono::system_clock::time_point>& saved_at);

class RecoveryDialog {
 public:
  void Offer(std::vector<RecoveryOffer> offers);
  // The user's choices this frame, in the order made.
  void Draw(std::vector<RecoveryResolution>& resolutions);
  [[nodiscard]] const std::vector<RecoveryOffer>& Offers() const { return offers_; }

  // What the row buttons and the dialog's keys do; true when the dialog closes.
  bool Restore(size_t row, std::vector<RecoveryResolution>& resolutions);
  bool Discard(size_t row, std::vector<RecoveryResolution>& resolutions);

 private:
  std::vector<RecoveryOffer> offers_;
  bool open_requested_ = false;
};

}  // namespace gui::detail
