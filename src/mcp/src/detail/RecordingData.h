// The recorder's state and its frame writers. Only the writer pool is shared with the writer threads, under its
// mutex; everything else belongs to the application thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "mcp/Recording.h"

namespace mcp {

struct Recording::FrameJob {
  uint64_t frame = 0;
  std::filesystem::path path;
  Encoder encoder;
  uint64_t estimate = 0;
};

struct Recording::WriterPool {
  // Starts the writer threads; throws when one cannot start (the ones started are joined first).
  WriterPool();
  ~WriterPool();
  WriterPool(const WriterPool&) = delete;
  WriterPool& operator=(const WriterPool&) = delete;

  void StopAndJoin();
  static void WriterLoop(WriterPool& pool);

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<FrameJob> queue;
  uint64_t in_flight = 0;
  uint64_t pending_bytes = 0;
  bool stopping = false;
  std::string first_error;
  bool out_of_memory = false;
  std::vector<uint64_t> failed;
  uint64_t queued_total = 0;
  std::vector<std::thread> writers;
};

struct Recording::Data {
  // The writers stop before anything else goes.
  ~Data();

  void SettleLastDuration(int64_t now_ms);
  void DropFailedFrames(const std::vector<uint64_t>& failed);
  [[nodiscard]] int64_t SlotTime(int64_t slot) const;

  RecordingStatus status;
  std::filesystem::path directory;
  std::ofstream input_log;
  nlohmann::json storyboard;
  int64_t start = 0;
  int64_t first_frame = 0;
  int64_t frame_slot = 0;
  int64_t settled_total = 0;
  bool capture_now = false;
  std::string caption;
  std::string label;
  std::vector<std::string> keys;
  uint64_t last_typing_sequence = 0;
  nlohmann::json pointer;
  std::unique_ptr<WriterPool> writer_pool;
};

}  // namespace mcp
