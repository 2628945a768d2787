// The per-frame, read-only snapshot of everything the interface shows. It is built once per frame, moved (never
// copied) to the interface, and read there as plain fields: the interface never reaches into the document, the
// model or the tools while it draws.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/extensions/PluginPresentation.h"
#include "application/extensions/PluginSurfaceEntry.h"
#include "application/materials/MaterialId.h"
#include "application/presentation/ContextMenuPresentation.h"
#include "application/presentation/MaterialFilePresentation.h"
#include "application/presentation/OutlinerState.h"
#include "application/presentation/SceneStatistics.h"
#include "application/presentation/ScreenOverlays.h"
#include "application/presentation/ScriptRunPresentation.h"
#include "application/presentation/Text3dEdit.h"
#include "application/presentation/ToolEntryPresentation.h"
#include "foundation/cgmath/Point.h"
#include "foundation/units/UnitSettings.h"
#include "model/Color.h"
#include "model/SceneTransition.h"
#include "model/SunSettings.h"
#include "tools/ToolStatus.h"

namespace application {

// Built by the material, layer and Properties panels' own builders; the record only shares them.
struct MaterialPresentation;
struct MaterialValues;
struct LayerPresentation;
struct PropertiesPresentation;

// Fields are grouped by what fills them; the order is that in which the frame builders write them.
struct PresentationState {
  // The 3D text under edit.
  std::optional<Text3dEdit> text_3d_edit;
  bool text_3d_unreadable = false;

  std::optional<ContextMenuPresentation> context_menu;

  // Units and paint.
  units::UnitSettings units;
  units::UnitSettings new_model_units;
  std::optional<model::Color> paint_color;
  // The live material painted with, and its values for the material editor.
  std::optional<MaterialId> paint_material;
  std::shared_ptr<const MaterialValues> paint_material_values;
  uint64_t paint_revision = 0;
  MaterialFilePresentation material_files;
  bool paint_tool_active = false;
  bool crosshair_cursor = false;
  bool model_settings_enabled = false;

  // Editing context and selection.
  OutlinerState outliner_state;
  std::string edit_path_label = "Model";
  std::string selection_summary;
  uint64_t model_serial = 0;
  uint64_t model_revision = 0;
  std::shared_ptr<const std::vector<MaterialPresentation>> materials;
  std::shared_ptr<const std::vector<LayerPresentation>> layers;
  std::shared_ptr<const PropertiesPresentation> properties;

  // Session availability, document and save prompt.
  bool session_idle = false;
  bool document_available = false;
  bool modified = false;
  bool save_prompt_pending = false;
  std::string save_prompt_name;
  // The file name alone of a project file the save would replace, while the user is asked; empty otherwise.
  std::string overwrite_prompt_name;
  bool import_enabled = false;
  bool editable = false;
  bool export_enabled = false;

  // Scripting, filled by the program while a scripting runtime exists; the console's transcript is shared with it.
  bool scripting_available = false;
  std::shared_ptr<const std::string> console_lines;
  uint64_t console_revision = 0;
  bool console_input_pending = false;
  ScriptRunPresentation last_script_run;

  // Command availability from the document and the selection; all but undo and redo stay false unless editable.
  bool can_undo = false;
  bool can_redo = false;
  bool has_selection = false;
  bool has_selection_bounds = false;
  bool has_plugin_selection = false;
  bool can_copy = false;
  bool can_cut = false;
  bool can_paste = false;
  bool can_make_group = false;
  bool can_explode = false;
  bool can_make_unique = false;
  bool can_make_faces = false;
  bool can_divide = false;
  bool can_soften = false;
  bool can_unsoften = false;
  bool can_intersect = false;
  bool can_outer_shell = false;
  bool can_union = false;
  bool can_subtract = false;
  // Why the selection cannot be used as solids; a solid entry is enabled only while this is empty.
  std::string solid_problem;
  bool select_related_connected = false;
  bool select_related_bounding = false;
  bool select_related_material = false;
  bool can_make_component = false;
  std::optional<std::string> component_name_prompt;
  std::vector<std::string> definition_names;

  // Display options of the view.
  bool show_hidden_geometry = false;
  bool show_hidden_objects = false;
  bool show_guides = true;
  bool perspective = true;
  bool show_axes = true;
  int32_t face_style = 0;
  bool show_section_planes = true;
  bool show_section_cuts = true;
  bool show_section_fill = true;

  // Scenes and camera playback.
  std::vector<std::string> scene_names;
  std::vector<bool> scene_saves_layers;
  std::optional<uint64_t> current_scene;
  bool scenes_playing = false;
  bool camera_gliding = false;
  std::optional<uint64_t> playback_scene;
  double glide_seconds = 0.0;
  model::SceneTransition scene_transition;

  // Sun.
  model::SunSettings sun;
  bool shadows = false;
  int32_t sun_tool_kind = 0;
  bool sun_tool_active = false;

  // History and document.
  std::string undo_name;
  std::string redo_name;
  uint64_t undo_count = 0;
  uint64_t undo_bytes = 0;
  uint64_t history_max_entries = 500;
  uint64_t history_max_bytes = 268'435'456;
  bool loading = false;
  std::string document_name;
  std::string loading_name;
  std::string window_title = "Quarvel";

  // Messages.
  std::string last_error;
  // Errors reported so far; the interface opens its error popup when this passes the value it saw last.
  uint64_t last_error_serial = 0;
  uint64_t properties_focus_serial = 0;
  // The latest message a plugin asked to show in the bubble over the 3D view; a new serial shows it again.
  std::string notification_text;
  uint64_t notification_serial = 0;
  std::vector<std::string> import_warnings;

  // Plugins, in the plugin host's order, with the surfaces they draw; filled by the plugin coordinator.
  std::vector<extensions::PluginPresentation> plugins;
  std::vector<extensions::SurfaceEntry> plugin_surfaces;
  // UTF-8; empty when the program has no plugins folder.
  std::string plugins_folder;
  bool plugin_reload_on_change = false;
  // The package that waits for the user's answer to "Install plugin?".
  std::optional<extensions::InstallPrompt> plugin_install_prompt;
  extensions::PluginCatalogPresentation plugin_catalog;

  // Tool bar and statistics.
  std::vector<ToolEntryPresentation> tool_entries;
  bool has_scene_statistics = false;
  SceneStatistics scene_statistics;

  // Viewport overlays drawn by the interface.
  std::vector<ScreenLabel> screen_labels;
  std::vector<OverlayImage> overlay_images;
  std::string tooltip;
  cgmath::Point2<float> tooltip_position;

  // Tool status and measurement box. The hints, steps, examples and modes view text the tools keep.
  std::string active_tool;
  std::string guidance;
  std::vector<tools::KeyHint> tool_shortcuts;
  std::vector<std::string_view> tool_steps;
  uint64_t tool_step = 0;
  std::vector<tools::InputExample> tool_examples;
  // Only the toggles with a label.
  std::vector<tools::StatusToggle> tool_modes;
  bool status_is_error = false;
  std::string tool_error;
  std::string tool_heading;
  bool tool_is_typing = false;
  std::string measurement_label = "Distance";
  std::string measurement_text;
  bool copy_mode = false;
  std::string inference_lock = "none";
  // 1 the tool's own value, 2 typed and valid, 3 typed and invalid, 0 otherwise.
  int32_t measurement_state = 0;
  std::string measurement_message;
};

}  // namespace application
