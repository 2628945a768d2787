// The Outliner: the model's groups and component instances as a tree from the root, the editing context named
// above it. Rows select, enter, hide and show, and open their context menu through actions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "application/actions/Action.h"
#include "application/presentation/OutlinerState.h"
#include "application/selection/OutlinerRows.h"
#include "detail/ShownModel.h"
#include "gui/MenuEntry.h"

namespace gui::detail {

inline constexpr char kOutlinerTitle[] = "\xEE\x80\x84  Outliner###Outliner";

class ImOutliner {
 public:
  static MenuEntry GetMenuEntry(bool& open);
  // Draws the tab's content, the editing context named by `context_label` above the rows.
  void DrawContent(const application::OutlinerState& state, const std::string& context_label, const ShownModel& model,
                   std::vector<application::Action>& actions);

 private:
  // Opens the rows down to a changed context and names the row to scroll to; true when the rows must be rebuilt.
  bool Follow(const application::OutlinerState& state, const ShownModel& model);
  void DrawRows(bool interactive, std::vector<application::Action>& actions);
  // The row with the keys is dropped as their target once its entity is gone.
  void DropGoneFocus();

  // What the rows were built from.
  uint64_t shown_model_serial_ = 0;
  uint64_t shown_revision_ = 0;
  std::shared_ptr<const tools::Selection> shown_selection_;
  std::optional<model::InstancePath> shown_context_;
  std::vector<model::DrawingElement> shown_elements_;
  bool rows_valid_ = false;

  std::set<application::OutlinerRowKey> open_rows_;
  std::vector<application::OutlinerRow> rows_;
  std::optional<application::OutlinerRowKey> reveal_;
  // The row that had the keys when last drawn, and its item id.
  std::optional<application::OutlinerRowKey> focused_key_;
  uint32_t focused_id_ = 0;
};

}  // namespace gui::detail
