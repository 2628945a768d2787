// The ahead-maker's thread hands over one batch at a time through a single slot.
#include "detail/UploadRecordsAhead.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "foundation/parallel/WorkerPool.h"

namespace render::detail {

UploadRecordsAhead::UploadRecordsAhead(std::span<const drawing::MeshResource* const> meshes, size_t batch)
    : meshes_(meshes), batch_(std::max<size_t>(batch, 1)) {
  // One batch needs no thread: the caller makes it when it asks.
  if (meshes_.size() <= batch_) return;
  try {
    thread_ = std::thread([this] { MakeAll(); });
  } catch (const std::system_error&) {
    // Made when asked, as for one batch.
  }
}

UploadRecordsAhead::~UploadRecordsAhead() {
  {
    const std::scoped_lock lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::vector<MeshUploadRecords> UploadRecordsAhead::MakeBatch(size_t first) const {
  const size_t count = std::min(batch_, meshes_.size() - first);
  std::vector<MeshUploadRecords> records(count);
  parallel::WorkerPool::Shared().Run(count, [&](size_t k) { records[k] = MakeMeshUploadRecords(*meshes_[first + k]); });
  return records;
}

void UploadRecordsAhead::MakeAll() {
  for (size_t first = 0; first < meshes_.size(); first += batch_) {
    {
      // A batch starts only once the one before was taken, so that no more than two are held.
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !made_; });
      if (stopping_) break;
    }
    std::optional<std::vector<MeshUploadRecords>> records;
    std::exception_ptr failure;
    try {
      records = MakeBatch(first);
    } catch (...) {
      failure = std::current_exception();
    }
    const std::scoped_lock lock(mutex_);
    if (stopping_) break;
    made_ = std::move(records);
    failure_ = failure;
    changed_.notify_all();
    if (failure) break;
  }
  const std::scoped_lock lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

std::optional<std::vector<MeshUploadRecords>> UploadRecordsAhead::Next() {
  if (taken_ >= meshes_.size()) return std::nullopt;
  if (!thread_.joinable()) {
    std::vector<MeshUploadRecords> records = MakeBatch(taken_);
    taken_ += records.size();
    return records;
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return made_.has_value() || failure_ || ended_; });
  if (failure_) std::rethrow_exception(failure_);
  if (!made_) return std::nullopt;
  std::optional<std::vector<MeshUploadRecords>> records = std::exchange(made_, std::nullopt);
  taken_ += records->size();
  lock.unlock();
  changed_.notify_all();
  return records;
}

}  // namespace render::detail
