// Making the upload records of many meshes one batch ahead of their upload.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "detail/SceneUploadBuffers.h"
#include "drawing/scene/MeshResource.h"

namespace render::detail {

// Only the device's thread may upload, and a million-face context's records take the pool a tenth of a second: a
// thread of its own has the pool make the next batch while the caller uploads this one. At most two batches are
// held at once, so the records of all meshes never are.
class UploadRecordsAhead {
 public:
  // Batches of `batch` meshes (at least one), in order. Without a thread of its own each batch is made when asked.
  UploadRecordsAhead(std::span<const drawing::MeshResource* const> meshes, size_t batch);
  // Stops after the batch being made and waits for it.
  ~UploadRecordsAhead();
  UploadRecordsAhead(const UploadRecordsAhead&) = delete;
  UploadRecordsAhead& operator=(const UploadRecordsAhead&) = delete;

  // The records of the next batch, entry for entry with its meshes, waiting until they are made; empty after the
  // last batch. Throws what making them threw.
  std::optional<std::vector<MeshUploadRecords>> Next();

 private:
  std::vector<MeshUploadRecords> MakeBatch(size_t first) const;
  void MakeAll();

  std::span<const drawing::MeshResource* const> meshes_;
  size_t batch_;
  size_t taken_ = 0;  // meshes handed out so far
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::vector<MeshUploadRecords>> made_;  // the next batch, once made
  std::exception_ptr failure_;
  bool stopping_ = false;
  bool ended_ = false;  // the thread made its last batch or failed
  std::thread thread_;
};

}  // namespace render::detail
