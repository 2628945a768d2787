// The time plugin calls may take in one frame, and fairness between the calls it turns away.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace plugins {

class PluginFrameBudget {
 public:
  void SetLimit(std::optional<int64_t> milliseconds) { limit_ms_ = milliseconds; }
  // A new frame: the key turned away longest ago (first by key among equals) goes first.
  void StartFrame();
  // Whether the call with this key may run now.
  bool Admit(const std::string& key);
  void Spend(int64_t nanoseconds) { spent_ns_ += nanoseconds; }
  int64_t Frame() const { return frame_; }

 private:
  std::optional<int64_t> limit_ms_;
  int64_t frame_ = 0;
  int64_t spent_ns_ = 0;
  // Key to the frame in which it was first turned away.
  std::map<std::string, int64_t> waiting_;
  std::set<std::string> asked_;
  std::optional<std::string> priority_;
};

}  // namespace plugins
