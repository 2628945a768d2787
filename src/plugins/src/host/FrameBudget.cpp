// The time plugin calls may take in one frame, and fairness between the calls it turns away.
#include <algorithm>

#include "plugins/host/PluginFrameBudget.h"

namespace plugins {

void PluginFrameBudget::StartFrame() {
  ++frame_;
  spent_ns_ = 0;
  std::erase_if(waiting_, [&](const auto& entry) { return !asked_.contains(entry.first); });
  asked_.clear();
  priority_.reset();
  // The map is ordered by key, so among equal frames the key that sorts first wins.
  const auto oldest = std::ranges::min_element(waiting_, {}, [](const auto& entry) { return entry.second; });
  if (oldest != waiting_.end()) priority_ = oldest->first;
}

bool PluginFrameBudget::Admit(const std::string& key) {
  asked_.insert(key);
  const bool spent = limit_ms_ && spent_ns_ >= *limit_ms_ * 1'000'000;
  if (spent && priority_ != key) {
    waiting_.try_emplace(key, frame_);
    return false;
  }
  if (priority_ == key) priority_.reset();
  waiting_.erase(key);
  return true;
}

}  // namespace plugins
