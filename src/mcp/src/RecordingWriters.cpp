// The recording's frame writers: threads that encode queued frames and write each to its own file, through a
// ".part" file renamed into place, so a frame file is either whole or absent.
#include <algorithm>
#include <exception>
#include <fstream>
#include <functional>
#include <optional>
#include <system_error>
#include <utility>

#include "detail/RecordingData.h"

namespace mcp {
namespace {

// Half the hardware threads, at least one and at most four, so the writers leave room for the frame loop.
size_t WriterCount() {
  const unsigned hardware = std::thread::hardware_concurrency();
  if (hardware >= 10) return 4;
  return std::max<size_t>(hardware / 2, 1);
}

std::filesystem::path PartPath(const std::filesystem::path& path) {
  std::filesystem::path part = path;
  part += ".part";
  return part;
}

// The message of a failed frame; none when it succeeded.
std::optional<std::string> WriteFrame(Recording::FrameJob& job, const std::filesystem::path& part) {
  auto bytes = job.encoder();
  if (!bytes) return "could not encode recording frame: " + bytes.error();
  {
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    if (!file.is_open()) return "could not write recording frame";
    file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    if (!file) return "could not write recording frame";
    file.close();
    if (file.fail()) return "could not finish recording frame";
  }
  std::error_code error;
  std::filesystem::rename(part, job.path, error);
  if (error) return "could not finish recording frame";
  return std::nullopt;
}

// Encodes and writes one frame. Returns whether it failed, with its message when one could be made.
bool RunJob(Recording::FrameJob& job, std::optional<std::string>& message) {
  const std::filesystem::path part = PartPath(job.path);
  bool failed = false;
  try {
    try {
      message = WriteFrame(job, part);
      failed = message.has_value();
    } catch (const std::exception& failure) {
      failed = true;
      message = std::string("could not write recording frame: ") + failure.what();
    } catch (...) {
      failed = true;
      message = std::string("could not write recording frame: unknown error");
    }
  } catch (...) {
    // Not even the message could be made.
    failed = true;
    message.reset();
  }
  if (failed) {
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
  }
  return failed;
}

}  // namespace

Recording::WriterPool::WriterPool() {
  const size_t count = WriterCount();
  try {
    writers.reserve(count);
    for (size_t i = 0; i < count; ++i) writers.emplace_back(WriterLoop, std::ref(*this));
  } catch (...) {
    StopAndJoin();
    throw;
  }
}

Recording::WriterPool::~WriterPool() {
  StopAndJoin();
}

void Recording::WriterPool::StopAndJoin() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  for (std::thread& writer : writers) {
    if (writer.joinable()) writer.join();
  }
  writers.clear();
}

void Recording::WriterPool::WriterLoop(WriterPool& pool) {
  while (true) {
    FrameJob job;
    {
      std::unique_lock lock(pool.mutex);
      pool.wake.wait(lock, [&pool] { return !pool.queue.empty() || pool.stopping; });
      if (pool.queue.empty()) return;
      job = std::move(pool.queue.front());
      pool.queue.pop_front();
      ++pool.in_flight;
    }
    std::optional<std::string> message;
    const bool failed = RunJob(job, message);
    {
      std::lock_guard lock(pool.mutex);
      --pool.in_flight;
      pool.pending_bytes -= job.estimate;
      if (failed) {
        pool.failed.push_back(job.frame);
        if (!message) {
          pool.out_of_memory = true;
        } else if (pool.first_error.empty()) {
          pool.first_error = std::move(*message);
        }
      }
    }
    // The encoder and what it holds go before the waiters wake, outside the lock.
    job = {};
    pool.wake.notify_all();
  }
}

}  // namespace mcp
