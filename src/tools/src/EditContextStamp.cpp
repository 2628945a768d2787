// Capturing the editing context a gesture started in and checking that it still matches.
#include "tools/EditContextStamp.h"

#include "model/Model.h"

namespace tools {

void EditContextStamp::Capture(const ToolDocument& document) {
  path_ = document.path;
  transformation_ = document.path.GetTransformation();
  revision_ = document.model.GetRevision();
}

void EditContextStamp::Refresh(const ToolDocument& document) {
  revision_ = document.model.GetRevision();
}

bool EditContextStamp::Matches(const ToolContext& context) const {
  if (!context.document) return false;
  const ToolDocument& document = *context.document;
  const uint64_t revision = document.model.GetRevision();
  if (context.view.QueriesRevision() != revision) return false;
  if (!path_) return true;
  // Exact comparison on purpose: any movement of the context, and any NaN, ends the gesture.
  return *path_ == document.path && document.path.GetTransformation() == transformation_ && revision_ == revision;
}

}  // namespace tools
