// The Properties panel: what is selected in the editing context, and the few properties of the selection as a
// whole that can be changed here (layer, edge flags, names, texts, symbol, camera facing, text style, axes).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "application/actions/Action.h"
#include "application/presentation/LayerPresentation.h"
#include "application/presentation/PropertiesPresentation.h"
#include "detail/PendingColor.h"
#include "detail/ShownModel.h"
#include "gui/MenuEntry.h"

namespace gui::detail {

inline constexpr char kPropertiesTitle[] = "\xEE\x80\x82  Properties###Properties";

class ImProperties {
 public:
  static MenuEntry GetMenuEntry(bool& open);
  // The next drawing puts the keyboard into the label's or dimension's text field.
  void RequestFocus() { focus_requested_ = true; }
  // No description draws the empty state; the layer rows are the chooser's.
  void DrawContent(const application::PropertiesPresentation* properties,
                   std::span<const application::LayerPresentation> layers, const ShownModel& model,
                   std::vector<application::Action>& actions);
  // A colour drag of the text style lasts only while the section is drawn in each frame.
  void DropHeldColor() { text_color_.Check(false, 0); }

 private:
  void DrawTextStyle(const application::PropertiesPresentation& properties, bool editable,
                     std::vector<application::Action>& actions);

  bool focus_requested_ = false;
  PendingColor text_color_;
  std::vector<model::Text> text_color_targets_;
};

}  // namespace gui::detail
