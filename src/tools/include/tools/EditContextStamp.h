// Remembers the editing context a gesture started in, so that the gesture is abandoned once the context moved,
// the model changed under it or the view has not caught up.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/cgmath/Affine3.h"
#include "model/InstancePath.h"
#include "tools/ToolContext.h"

namespace tools {

class EditContextStamp {
 public:
  // When a gesture starts: the active path, its world transformation and the model's revision.
  void Capture(const ToolDocument& document);
  // After the tool's own commit, so that its own change does not break the stamp.
  void Refresh(const ToolDocument& document);
  void Clear() { path_.reset(); }
  // A document and a view current with its model are required; a captured stamp must also see the same path,
  // placed the same way, at the same revision.
  bool Matches(const ToolContext& context) const;

  // A captured stamp whose path is the document's active path, wherever that context now lies.
  bool SamePath(const ToolDocument& document) const { return path_ && *path_ == document.path; }

  // The revision right after the tool's previous commit, the one an amending commit names.
  uint64_t Revision() const { return revision_; }
  // The captured path's world transformation.
  const cgmath::Affine3<double>& Transformation() const { return transformation_; }

 private:
  std::optional<model::InstancePath> path_;
  cgmath::Affine3<double> transformation_;
  uint64_t revision_ = 0;
};

}  // namespace tools
