// The place in the model the user edits, and the selection made there.
#pragma once

#include <utility>

#include "model/InstancePath.h"
#include "tools/Selection.h"

namespace tools {

struct EditContext {
  // The selection starts empty, in the path's context (without the leaf the path may end in).
  explicit EditContext(model::InstancePath edit_path) : path(std::move(edit_path)), selection(path) {}

  // The root, or the root followed by the opened groups and component instances; it may end in a leaf.
  model::InstancePath path;
  Selection selection;
};

}  // namespace tools
