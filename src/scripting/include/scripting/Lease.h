// A script run's hold on the open document: the task, the operation the script opened and the run's output.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "application/DocumentTask.h"
#include "model/ModelOperation.h"
#include "scripting/RunOptions.h"

namespace scripting {

struct Lease {
  document::DocumentTask& task;
  std::optional<model::ModelOperation> script_operation;
  bool operation_open = false;
  // Set once the lease has expired.
  bool operation_failed = false;
  bool read_only = false;
  // What the document wants done once before the script's first change.
  std::function<void()> first_write;
  ImageExport image_export;
  std::string& output;

  // Ends the script's operation as failed: what it did is rolled back; it stays open until ended, and every later
  // edit in it is refused.
  void FailOperation();
  // Rolls back an operation the work left open; the lease serves no natives afterwards.
  void Expire();
};

}  // namespace scripting
