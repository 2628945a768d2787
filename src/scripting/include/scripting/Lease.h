// A script run's hold on the open document: the task, the operation the script opened and the run's output.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "application/document/DocumentTask.h"
#include "model/ModelOperation.h"
#include "scripting/RunOptions.h"

namespace scripting {

// How the operations of a run join the undo step of an earlier run, so that the edits of one gesture (one slider
// drag) undo together. `entry_id` is the model revision right after the step's last commit.
struct EditMerge {
  uint64_t entry_id = 0;
  bool amend = false;
  friend bool operator==(const EditMerge&, const EditMerge&) = default;
};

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
  // While set, ending an operation amends the step `entry_id` names when `amend` is set (a new step when the
  // history refuses), and afterwards names the step that operation made or amended.
  std::optional<EditMerge> edit_merge;

  // Ends the script's operation as failed: what it did is rolled back; it stays open until ended, and every later
  // edit in it is refused.
  void FailOperation();
  // Rolls back an operation the work left open; the lease serves no natives afterwards.
  void Expire();
};

}  // namespace scripting
