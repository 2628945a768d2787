// What the Outliner's tree is drawn from: the root of its rows and the selection they mark.
#pragma once

#include <memory>
#include <optional>

#include "model/InstancePath.h"

namespace tools {
class Selection;
}  // namespace tools

namespace application {

struct OutlinerState {
  // Absent until a document is open.
  std::optional<model::InstancePath> root_path;
  // Shared by the frames while the selection stays the same.
  std::shared_ptr<const tools::Selection> selection;
  bool editable = false;
};

}  // namespace application
