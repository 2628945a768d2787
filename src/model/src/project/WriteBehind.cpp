// Writing a file from its end towards its start while its earlier parts are still being made.
#include "project/detail/WriteBehind.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "foundation/files/DirectWrite.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/StopToken.h"

namespace model::project {
namespace {

using files::kDirectBlock;
using files::kDirectChunkBytes;

// Two writes under way keep the disk busy while each writer copies its next chunk into its aligned buffer.
constexpr int kWriters = 2;

size_t RoundUp(size_t offset) {
  return (offset + kDirectBlock - 1) / kDirectBlock * kDirectBlock;
}

}  // namespace

WriteBehind::WriteBehind(int descriptor, std::span<const uint8_t> bytes, size_t final_from)
    : descriptor_(descriptor),
      bytes_(bytes),
      stop_(parallel::CurrentStopToken()),
      final_from_(final_from),
      unclaimed_(bytes.size()) {
  size_t chunk_bytes = bytes.size();
  // Contents this large go to the disk past the page cache, as whole files do.
  if (bytes.size() >= files::kDirectWriteThreshold) {
    // Blocks the file system gives at once, rather than write by write, let the direct writes run side by side; a
    // file system that cannot is written all the same.
    ::fallocate(descriptor_, 0, 0, static_cast<off_t>(bytes.size()));
    // The last part block is written the usual way first, so that every direct write is of whole blocks; it lies
    // in what is final from the start.
    const size_t whole = bytes.size() / kDirectBlock * kDirectBlock;
    if (final_from_ <= whole) {
      if (const int error = WriteAt(bytes.data() + whole, bytes.size() - whole, whole)) {
        Fail(error);
        return;
      }
      unclaimed_ = whole;
      const int flags = ::fcntl(descriptor_, F_GETFL);
      direct_ = flags >= 0 && ::fcntl(descriptor_, F_SETFL, flags | O_DIRECT) == 0;
      chunk_bytes = kDirectChunkBytes;
    }
  }
  if (direct_) {
    // The writers' buffers are fresh memory: mapped in here at once, rather than page by page as the first chunks
    // are copied in, which held back the first write by milliseconds.
    buffers_ = files::AllocateDirectBuffer(kWriters * kDirectChunkBytes);
    if (buffers_ == nullptr) {
      Fail(ENOMEM);
      return;
    }
    parallel::MapPagesInParallel(buffers_.get(), kWriters * kDirectChunkBytes);
  }
  for (int k = 0; k < (direct_ ? kWriters : 1); ++k) {
    try {
      writers_.emplace_back([this, chunk_bytes, k] { Write(chunk_bytes, k); });
    } catch (const std::system_error&) {
      break;  // Finish writes what no writer takes
    }
  }
}

WriteBehind::~WriteBehind() {
  Abandon();
}

void WriteBehind::Finalize(size_t final_from) {
  {
    const std::scoped_lock lock(mutex_);
    final_from_ = std::min(final_from_, final_from);
  }
  finalized_.notify_all();
}

int WriteBehind::Finish() {
  Finalize(0);
  for (std::thread& writer : writers_) writer.join();
  writers_.clear();
  // No writer could start: the writing is left to this call.
  if (unclaimed_ != 0 && error_ == 0 && !abandoned_) Write(direct_ ? kDirectChunkBytes : bytes_.size(), 0);
  return error_;
}

void WriteBehind::Abandon() {
  {
    const std::scoped_lock lock(mutex_);
    abandoned_ = true;
  }
  finalized_.notify_all();
  for (std::thread& writer : writers_) writer.join();
  writers_.clear();
}

bool WriteBehind::Claim(size_t chunk_bytes, size_t& begin, size_t& end) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (abandoned_ || error_ != 0 || unclaimed_ == 0) return false;
    if (stop_ != nullptr && stop_->Stopped()) {
      error_ = ECANCELED;
      return false;
    }
    // Whole blocks only, while a direct write takes them.
    const size_t first_final = direct_ ? RoundUp(final_from_) : final_from_;
    const size_t from = std::max(unclaimed_ > chunk_bytes ? unclaimed_ - chunk_bytes : 0, first_final);
    if (from < unclaimed_) {
      begin = from;
      end = unclaimed_;
      unclaimed_ = from;
      return true;
    }
    finalized_.wait(lock);
  }
}

void WriteBehind::Write(size_t chunk_bytes, int writer) {
  uint8_t* const buffer = direct_ ? buffers_.get() + writer * kDirectChunkBytes : nullptr;
  size_t begin = 0;
  size_t end = 0;
  while (Claim(chunk_bytes, begin, end)) {
    const uint8_t* from = bytes_.data() + begin;
    if (buffer != nullptr) {
      std::memcpy(buffer, from, end - begin);
      from = buffer;
    }
    if (const int error = WriteAt(from, end - begin, begin)) {
      Fail(error);
      return;
    }
  }
}

int WriteBehind::WriteAt(const uint8_t* from, size_t bytes, size_t offset) {
  bool retried_buffered = false;
  while (bytes != 0) {
    const ssize_t written = ::pwrite(descriptor_, from, bytes, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      // The file system refuses direct writes after all: the rest goes the usual way.
      if (errno == EINVAL && direct_ && !retried_buffered) {
        const int flags = ::fcntl(descriptor_, F_GETFL);
        if (flags >= 0 && ::fcntl(descriptor_, F_SETFL, flags & ~O_DIRECT) == 0) {
          retried_buffered = true;
          continue;
        }
      }
      return errno;
    }
    if (written == 0) return EIO;
    from += written;
    bytes -= static_cast<size_t>(written);
    offset += static_cast<size_t>(written);
  }
  return 0;
}

void WriteBehind::Fail(int error) {
  {
    const std::scoped_lock lock(mutex_);
    if (error_ == 0) error_ = error;
  }
  finalized_.notify_all();
}

}  // namespace model::project
