// The right column's panels for one frame, in their panes' order: the panels that keep rows follow the model first,
// and each panel's entry says what it draws.
#include <span>
#include <utility>

#include "detail/GuiData.h"
#include "detail/ToolIcons.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui {

// Builds the right column for one frame as two fixed lists of panels, upper and lower, each
// pairing a title with its open flag and a draw callback. Before listing them it lets the scenes,
// layers, sun and materials panels catch up with the presentation, and it turns pending requests
// into open panes. Nothing is drawn here: Draw counts the open panes for the layout and later
// hands the same lists to the right column. The callbacks refer to the caller's presentation and
// action list, so the lists are good only while those two live.
FramePanels Gui::Data::PrepareColumn(const application::PresentationState& presentation,
                                     std::vector<application::Action>& actions) {
  scenes.Follow(presentation, scenes_open);
  if (welcome.TakeScenesRequest()) scenes_open = true;
  // The rows and the shown model are locals, so the callbacks below copy them; presentation and
  // actions are reference parameters, so capturing them by reference still reaches the caller's
  // objects after this function returns.
  const std::span<const application::LayerPresentation> layer_rows = detail::LayerRows(presentation.layers);
  const detail::ShownModel shown = detail::ShownModelOf(presentation);
  layers.Follow(presentation.model_serial, layer_rows, layers_open);
  std::array<detail::ColumnPanel, 5> upper{
      detail::ColumnPanel{.title = detail::kOutlinerTitle,
                          .open = &outliner_open,
                          .draw =
                              [this, &presentation, shown, &actions] {
                                outliner.DrawContent(presentation.outliner_state, presentation.edit_path_label, shown,
                                                     actions);
                              }},
      detail::ColumnPanel{.title = detail::kDiagnosticsTitle,
                          .open = &diagnostics_open,
                          .draw = [&presentation] { detail::ImDiagnostics::DrawContent(presentation); }},
      detail::ColumnPanel{.title = detail::kScenesTitle,
                          .open = &scenes_open,
                          .draw = [this, &presentation, &actions] { scenes.DrawContent(presentation, actions); }},
      detail::ColumnPanel{
          .title = detail::kLayersTitle,
          .open = &layers_open,
          .draw = [this, layer_rows, shown, &actions] { layers.DrawContent(layer_rows, shown, actions); }},
      detail::ColumnPanel{
          .title = detail::kModelSettingsTitle, .open = &model_settings.open, .draw = [this, &presentation, &actions] {
            model_settings.DrawContent(presentation, actions);
          }}};
  // The exchange stores the new serial and yields the old one, so each change acts once. With 3
  // seen and 4 arriving, 3 differs from 4 and the pane is shown; the next frame compares 4 with 4
  // and leaves the user free to close it.
  if (std::exchange(seen_properties_focus, presentation.properties_focus_serial) !=
      presentation.properties_focus_serial) {
    right_column.Show(properties_open);
    properties.RequestFocus();
  }
  // Stands outside the sun panel's draw callback because it has to act when the pane is closed.
  sun.EndPreviewIfClosed(sun_open, actions);
  if (materials.Update(presentation, materials_open, actions)) right_column.Show(materials_open);
  // Shading value 1 is the PBR mode, the same value that DrawFloatingWindows sets when the
  // materials panel asks for it.
  materials.SetPbrShading(environment.shading == 1);
  std::array<detail::ColumnPanel, 4> lower{
      detail::ColumnPanel{.title = detail::kPropertiesTitle,
                          .open = &properties_open,
                          .draw =
                              [this, &presentation, layer_rows, shown, &actions] {
                                properties.DrawContent(presentation.properties.get(), layer_rows, shown, actions);
                                DrawPluginPropertiesSections(presentation, actions);
                              }},
      detail::ColumnPanel{
          .title = kMaterialsTitle,
          .open = &materials_open,
          .draw = [this, &presentation, &actions] { materials.DrawContent(presentation, file_dialogs, actions); }},
      detail::ColumnPanel{.title = detail::kSunTitle,
                          .open = &sun_open,
                          .draw =
                              [this, &presentation, &actions] {
                                // The icon is looked up when the panel draws, at the size scaled
                                // for that moment.
                                sun.DrawContent(
                                    presentation, registry,
                                    detail::ToolIconTexture(static_cast<tools::ToolKind>(presentation.sun_tool_kind),
                                                            theme::Scaled(kIconButtonIconSize)),
                                    actions);
                              }},
      detail::ColumnPanel{
          .title = detail::kSoftenEdgesTitle, .open = &soften_edges_open, .draw = [this, &presentation, &actions] {
            soften_edges.DrawContent(presentation, actions);
          }}};
  return {.upper = std::move(upper), .lower = std::move(lower)};
}

}  // namespace gui
