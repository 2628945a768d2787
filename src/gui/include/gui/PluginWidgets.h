// Draws the widget trees plugins describe their panels, dialogs and sections with, using the interface's shared
// widgets, and records what the user changed. The tree is the plugin's and is never changed here: a control shows
// the plugin's value until the plugin answers the change with a new tree.
#pragma once

#include <span>
#include <vector>

#include "application/extensions/WidgetChange.h"
#include "foundation/units/UnitSettings.h"
#include "gui/ChoiceControls.h"

namespace gui {

// Changes carry the number of the gesture they belong to (one slider drag, one stay in a text field, one press), so
// that the model edits a plugin makes during one gesture become one undo step; 0 outside one.
using PluginWidgetChanges = std::vector<extensions::WidgetChange>;

// The widgets in order; consecutive labelled fields share one label/value table.
void DrawPluginWidgetList(std::span<const plugincontract::PluginWidget> widgets, const units::UnitSettings& units,
                          PluginWidgetChanges& changes);
void DrawPluginWidget(const plugincontract::PluginWidget& widget, const units::UnitSettings& units,
                      PluginWidgetChanges& changes);

std::vector<TreeSelectItem> MakeTreeViewItems(std::span<const plugincontract::PluginTreeItem> items);

}  // namespace gui
