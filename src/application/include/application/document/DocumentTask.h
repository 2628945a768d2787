// What a task on a document receives: the model and the editing context it works in.
#pragma once

#include <functional>

#include "tools/EditContext.h"
#include "tools/Selection.h"

namespace model {
class Model;
}

namespace document {

// The references stay valid for the duration of the task only.
struct DocumentTask {
  model::Model& model;
  // The selection of `context`.
  tools::Selection& selection;
  tools::EditContext& context;
  // Set by a host that lets the task end the active tool itself; empty otherwise.
  std::function<void()> cancel_tool;
};

}  // namespace document
