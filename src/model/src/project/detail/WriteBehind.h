// Writes a file's bytes to disk while later parts of them are still being made: the part from a given offset to the
// end is final, and that offset only falls as more is finished.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "foundation/files/DirectWrite.h"

namespace parallel {
class StopToken;
}

namespace model::project {

class WriteBehind {
 public:
  // Starts writing `bytes` into the empty file `descriptor` at their offsets, those from `final_from` on at once.
  // Large contents go past the page cache. `bytes` live until Finish returns.
  WriteBehind(int descriptor, std::span<const uint8_t> bytes, size_t final_from);
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  // Abandons what is not written yet.
  ~WriteBehind();

  // The bytes from `final_from` on are final too.
  void Finalize(size_t final_from);
  // Waits for every byte, all final by now: 0, or the error number of the first write that failed (ECANCELED
  // for a run stopped meanwhile).
  int Finish();
  // Stops writing, for a failure elsewhere, and waits for the writes under way.
  void Abandon();

 private:
  // Writes what it claims, through the `writer`-th bounce buffer when writing past the page cache.
  void Write(size_t chunk_bytes, int writer);
  // Claims the next part to write, waiting for it to be final: false once nothing is left, or on a stop.
  bool Claim(size_t chunk_bytes, size_t& begin, size_t& end);
  int WriteAt(const uint8_t* from, size_t bytes, size_t offset);
  void Fail(int error);

  int descriptor_;
  std::span<const uint8_t> bytes_;
  parallel::StopToken* stop_;
  bool direct_ = false;
  // One chunk per writer, for direct writes.
  files::DirectBuffer buffers_;
  std::mutex mutex_;
  std::condition_variable finalized_;
  // The bytes from `final_from_` on are final; those from `unclaimed_` on are written or being written.
  size_t final_from_;
  size_t unclaimed_;
  bool abandoned_ = false;
  int error_ = 0;
  std::vector<std::thread> writers_;
};

}  // namespace model::project
