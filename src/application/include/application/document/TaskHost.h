// Whatever runs tasks on a document: all work on a document's model goes through one of these slots.
#pragma once

#include <expected>
#include <functional>

#include "application/document/DocumentError.h"
#include "application/document/DocumentTask.h"

namespace document {

using TaskResult = std::expected<void, DocumentError>;
using Task = std::function<TaskResult(DocumentTask&)>;

// The edit slots differ only in how a host with an active tool treats it; read tasks leave the tool alone.
class TaskHost {
 public:
  virtual ~TaskHost() = default;
  // Ends the active tool before the task.
  virtual TaskResult RunEditTask(const Task& task) = 0;
  virtual TaskResult RunReadTask(const Task& task) = 0;
  virtual TaskResult RunEditTaskKeepTool(const Task& task) = 0;
  // Leaves ending the active tool to the task, through its `cancel_tool`.
  virtual TaskResult RunEditTaskDeferCancel(const Task& task) = 0;
};

}  // namespace document
