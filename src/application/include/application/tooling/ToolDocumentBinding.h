// Whether the tools may work on the open document's editing context.
#pragma once

#include "model/InstancePath.h"
#include "model/Model.h"
#include "tools/Selection.h"

namespace application {

// The path is valid and leafless, it is the selection's context, and its parents lead step by step to the model's
// root.
bool BindsToolDocument(const model::Model& model, const tools::Selection& selection, const model::InstancePath& path);

}  // namespace application
