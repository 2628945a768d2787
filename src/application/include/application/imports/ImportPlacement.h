// An import from its start to its placement: the file is read on a thread of its own, and its component is placed
// with the Paste tool only while the user is still where the import began.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "application/document/TaskHost.h"
#include "application/imports/ImportMeshFile.h"
#include "application/imports/ImportOptions.h"
#include "model/InstancePath.h"

namespace model {
class Model;
}

namespace application {

class EditHost;

class ImportPlacement {
 public:
  // The reading done on the job's thread; `ImportMeshFile` unless a test stands in. The token asks it to stop early.
  using Reader = std::function<ImportResult(const std::filesystem::path&, std::vector<std::string>,
                                            const ImportOptions&, std::stop_token)>;

  explicit ImportPlacement(Reader reader = ImportMeshFile) : reader_(std::move(reader)) {}
  ImportPlacement(const ImportPlacement&) = delete;
  ImportPlacement& operator=(const ImportPlacement&) = delete;
  // Waits for a running job.
  ~ImportPlacement() { Reset(); }

  // Called on the job's thread once its result can be taken, so that a resting window wakes for it.
  void SetFinishedNotice(std::function<void()> notice) { notice_ = std::move(notice); }
  // Starts reading `path` for the editing context `target` of `model`. Code 5 "A load is already in progress"
  // while a job runs, or "Could not start loading: ..." when no thread could be started.
  document::TaskResult Begin(const std::filesystem::path& path, const ImportOptions& options, const model::Model& model,
                             const model::InstancePath& target);
  // Polled once per frame without waiting: the finished job's result when it is still wanted, that is the same
  // model (by serial) is open at the same editing context and the import was not cancelled; otherwise nothing.
  std::optional<ImportResult> TakeResult(const model::Model* model, const model::InstancePath* active);
  // Starts placing a read component through `host`, or gives the message to report: "Could not import the model:
  // " and the reader's text, or the placement's own message.
  std::expected<void, std::string> Place(const ImportResult& result, EditHost& host);
  // Asks a running job to stop, waits for it and forgets everything.
  void Reset();

  bool IsRunning() const { return job_.valid(); }
  const std::filesystem::path& GetPath() const { return path_; }
  // Escape while the job runs: the reader is asked to stop and its result is dropped when it arrives.
  void Cancel() {
    cancelled_ = true;
    stop_.request_stop();
  }
  bool IsPlacing() const { return placing_; }
  // Ends the placement; the warnings go to the caller when it was committed.
  std::vector<std::string> FinishPlacing();
  // The placed file's format ("STL", "SketchUp"), which names its warnings in the log.
  const std::string& SourceLabel() const { return source_label_; }

 private:
  Reader reader_;
  std::function<void()> notice_;
  std::future<ImportResult> job_;
  std::thread thread_;
  std::stop_source stop_;
  std::filesystem::path path_;
  std::optional<model::InstancePath> target_;
  uint64_t model_serial_ = 0;
  bool cancelled_ = false;
  bool placing_ = false;
  std::vector<std::string> warnings_;
  std::string source_label_;
};

}  // namespace application
