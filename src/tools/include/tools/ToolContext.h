// What a tool receives with each call: the view, and the open document when there is one.
#pragma once

#include <optional>

#include "model/InstancePath.h"
#include "viewport/View.h"

namespace model {
class Model;
}  // namespace model

namespace tools {

class Selection;
struct EditContext;

// Present only while a document is open and its active editing context resolves in the model.
struct ToolDocument {
  model::Model& model;
  // The selection of the active editing context.
  Selection& selection;
  EditContext& context;
  // The path of that context, which the tools read without reaching into the session's types.
  const model::InstancePath& path;
};

// Built by the session for one call and borrowed by the tool for that call only.
struct ToolContext {
  viewport::ToolView& view;
  // Navigation works without a document.
  std::optional<ToolDocument> document;
};

}  // namespace tools
