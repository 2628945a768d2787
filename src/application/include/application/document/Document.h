// One open model with the file it belongs to, the state last saved and the thread that owns it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <thread>

#include "application/document/TaskHost.h"
#include "model/Model.h"
#include "model/ModelChangeSet.h"

namespace document {

// Runs every kind of task alike, each on a fresh root context with an empty selection that is dropped when the
// task returns; only the owning thread may run tasks, one at a time.
class Document final : public TaskHost {
 public:
  // The calling thread becomes the owner; an empty path is a new document.
  Document(model::Model model, std::filesystem::path path);

  // Compared with the saved history position on each call, so undoing back to the saved step is not a change.
  bool IsModified() const;
  // After the document was written to `path`; the source path stays.
  void MarkSaved(std::filesystem::path path);
  // Counts as modified until the next MarkSaved, whatever undo and redo do.
  void MarkModified() { saved_ = false; }
  // The model's changes since the last call, moved out.
  std::optional<model::ModelChangeSet> TakePendingChanges() { return model_.TakePendingChanges(); }

  const model::Model& GetModel() const { return model_; }
  // For the session's own edits, which run on the owning thread outside any task.
  model::Model& GetMutableModel() { return model_; }
  const std::filesystem::path& GetPath() const { return path_; }
  // The path the document was opened with, kept through MarkSaved so exports can be named after it.
  const std::filesystem::path& GetSourcePath() const { return source_path_; }

  // Refused with code 2 on another thread or while a task runs (a task inside a task), with code 5 and the model's
  // message when the model is not valid; otherwise the task's own result. Busy is cleared even when it throws.
  TaskResult RunTask(const Task& task);

  TaskResult RunEditTask(const Task& task) override { return RunTask(task); }
  TaskResult RunReadTask(const Task& task) override { return RunTask(task); }
  TaskResult RunEditTaskKeepTool(const Task& task) override { return RunEditTask(task); }
  TaskResult RunEditTaskDeferCancel(const Task& task) override { return RunEditTask(task); }

 private:
  model::Model model_;
  std::filesystem::path path_;
  std::filesystem::path source_path_;
  uint64_t saved_position_;
  bool saved_ = true;
  std::thread::id owner_thread_;
  bool busy_ = false;
};

}  // namespace document
