// Filling the frame's view of the document: display, edit checks, model settings, context, history and session fields.
#include "application/presentation/DocumentPresentation.h"

#include <array>
#include <string_view>
#include <utility>

#include "application/presentation/OverlayPresentation.h"
#include "application/presentation/PresentationText.h"
#include "application/selection/Outliner.h"
#include "application/text3d/Text3d.h"
#include "model/ComponentInstance.h"
#include "model/Scene.h"
#include "viewport/View.h"

namespace application {
namespace {

// Fills the presentation state from the view, the open document and the selection facts.
// PresentSession takes the state by value, runs the steps in order and returns it. The steps read
// editable and has_selection but do not set them, so both must already be filled in when the state
// arrives. The model, context and history steps run only when document, context and selection are
// all present. Several of them append or fill only on a match, which is why some fields are
// cleared first.
void PresentDisplay(PresentationState& state, const viewport::ToolView& view) {
  state.show_hidden_geometry = view.ShowsHiddenGeometry();
  state.show_hidden_objects = view.ShowsHiddenObjects();
  state.show_guides = view.ShowsGuides();
  state.show_axes = view.ShowsAxes();
  state.face_style = view.GetFaceStyle();
  state.show_section_planes = view.ShowsSectionPlanes();
  state.show_section_cuts = view.ShowsSectionCuts();
  state.show_section_fill = view.ShowsSectionFill();
  state.perspective = view.GetCamera().IsPerspective();
}

// The make-unique test belongs to an editing service this build lacks; its field keeps the caller's value.
void PresentEditChecks(PresentationState& state, const SelectionFacts* selection) {
  // The facts count only while the state is editable; a selection in a state that is not editable
  // takes the other branch and switches every check off.
  if (selection != nullptr && state.editable) {
    state.can_explode = selection->can_explode;
    state.can_make_faces = selection->can_make_faces;
    // Dividing and softening have no fact of their own here and follow can_make_faces.
    state.can_divide = selection->can_make_faces;
    state.can_soften = selection->can_make_faces;
    state.can_unsoften = selection->can_unsoften;
    state.can_intersect = selection->can_intersect;
    state.can_outer_shell = selection->can_outer_shell;
    state.can_union = selection->can_union;
    state.can_subtract = selection->can_subtract;
    state.solid_problem = selection->solid_problem;
  } else {
    // This branch also clears can_make_unique, which the branch above leaves alone.
    state.can_explode = state.can_make_unique = state.can_make_faces = state.can_divide = state.can_soften = false;
    state.can_unsoften = state.can_intersect = state.can_outer_shell = state.can_union = state.can_subtract = false;
    state.solid_problem.clear();
  }
  // Grouping and making a component need only a selection, so they rest on has_selection and not
  // on the facts tested above.
  state.can_make_group = state.has_selection;
  state.can_make_component = state.has_selection;
  state.model_settings_enabled = state.editable;
}

// Puts the live camera into the form scenes store, so that the two can be compared directly.
model::SceneCamera SceneCameraOf(const camera::Camera& camera) {
  return {camera.Eye(), camera.Target(), camera.Up(), camera.IsPerspective(), camera.FieldOfView()};
}

void PresentModelSettings(PresentationState& state, const model::Model& model, const viewport::ToolView& view,
                          tools::ToolKind current_tool, const std::optional<model::SunSettings>& sun_preview) {
  const model::SceneCamera camera = SceneCameraOf(view.GetCamera());
  const std::vector<model::Scene>& scenes = model.GetScenes();
  for (size_t index = 0; index < scenes.size(); ++index) {
    state.scene_names.push_back(scenes[index].name);
    // A scene counts as saving layers when its hidden-layer list exists, even if that list is
    // empty.
    state.scene_saves_layers.push_back(scenes[index].hidden_layers.has_value());
    // The first match wins: if scenes 1 and 3 hold the same camera, the index stays 1. The test
    // relies on current_scene having been reset beforehand.
    if (!state.current_scene && scenes[index].camera == camera) state.current_scene = index;
  }
  state.units = model.GetUnitSettings();
  state.scene_transition = model.GetSceneTransition();

  // The preview replaces the sun shown, but whether shadows are drawn is the preview's own mode.
  const model::SunSettings& model_sun = model.GetSun();
  state.sun = sun_preview.value_or(model_sun);
  // With shadows off in the model and on in the preview, sun.shadows stays false while shadows
  // becomes true. The two fields can therefore differ during a preview.
  state.sun.shadows = model_sun.shadows;
  state.shadows = sun_preview ? sun_preview->shadows : model_sun.shadows;
  state.sun_tool_kind = static_cast<int32_t>(tools::ToolKind::kSun);
  state.sun_tool_active = current_tool == tools::ToolKind::kSun;
  state.model_serial = model.GetSerial();
}

void PresentContext(PresentationState& state, const model::Model& model, const tools::EditContext& context,
                    const SelectionFacts& selection) {
  std::expected<model::InstancePath, model::ModelError> root = model::InstancePath::Root(model);
  // A root path that cannot be made leaves root_path empty, and the remaining fields are still
  // filled.
  state.outliner_state = {.root_path = root ? std::optional(std::move(*root)) : std::nullopt,
                          .selection = selection.selection,
                          .editable = state.editable};
  for (const model::DrawingElement& step : context.path.GetSteps()) {
    // The label grows by one part per step, outermost part first as the path lists them, onto
    // whatever text the state already holds.
    state.edit_path_label += " / " + GetContainerLabel(step);
  }
  state.selection_summary = selection.summary;
}

// One selected instance of a 3D-text definition can be rebuilt from the settings the definition keeps; an older
// text without readable settings shows the defaults with no wording, for the user to enter once.
void PresentText3dEdit(PresentationState& state, const tools::EditContext& context) {
  const std::vector<model::DrawingElement>& elements = context.selection.GetElements();
  // The size test also guards the front() call below, which needs a non-empty list.
  if (!state.editable || elements.size() != 1) return;
  const model::DrawingElement& element = elements.front();
  // The type and validity are checked before the element is wrapped as a component instance and
  // asked for its definition.
  if (element.GetType() != model::EntityType::kComponentInstance || !element.IsValid()) return;
  const model::ComponentDefinition definition =
      model::ComponentInstance(element.GetState(), element.GetId()).GetDefinition();
  if (!IsEditable3dText(definition)) return;
  std::optional<Text3dParameters> parameters = ReadText3dParameters(definition);
  // Set only for an editable 3D text whose settings could not be read, which tells the default
  // parameters below from real ones.
  state.text_3d_unreadable = !parameters.has_value();
  state.text_3d_edit =
      Text3dEdit{.definition = definition, .parameters = parameters.value_or(Text3dParameters{.text = ""})};
}

void PresentHistory(PresentationState& state, const model::Model& model) {
  // The names are written only when there is something to undo or redo; otherwise the fields keep
  // what they held.
  if (std::optional<std::string> name = model.GetUndoName()) state.undo_name = std::move(*name);
  if (std::optional<std::string> name = model.GetRedoName()) state.redo_name = std::move(*name);
  state.undo_count = model.GetUndoCount();
  state.undo_bytes = model.GetUndoHistoryBytes();
  const model::HistoryLimits limits = model.GetHistoryLimits();
  state.history_max_entries = limits.max_entries;
  state.history_max_bytes = limits.max_bytes;
}

void PresentInferenceLock(PresentationState& state, int32_t lock) {
  static constexpr std::array<std::string_view, 6> kLockNames{"none",      "red_axis",   "green_axis",
                                                              "blue_axis", "face_plane", "perpendicular_to_edge"};
  // Lock 2 gives "green_axis"; a value outside 0 to 5, such as -1 or 6, leaves inference_lock as
  // it was.
  if (lock >= 0 && static_cast<size_t>(lock) < kLockNames.size()) state.inference_lock = kLockNames[lock];
}

}  // namespace

PresentationState PresentSession(PresentationState state, const document::Document* document,
                                 const tools::EditContext* context, const SelectionFacts* selection,
                                 const viewport::ToolView& view, tools::ToolKind current_tool,
                                 const std::optional<SceneStatistics>& statistics, cgmath::Point2<float> pointer,
                                 const std::optional<model::SunSettings>& sun_preview) {
  PresentDisplay(state, view);
  PresentEditChecks(state, selection);

  // The scene lists are appended to later and the optional fields are set only on a match, so
  // values carried in from an earlier state would otherwise remain. Clearing here, outside the
  // condition, also covers the case without a document.
  state.scene_names.clear();
  state.scene_saves_layers.clear();
  state.current_scene.reset();
  state.text_3d_edit.reset();
  state.text_3d_unreadable = false;
  if (document != nullptr && context != nullptr && selection != nullptr) {
    const model::Model& model = document->GetModel();
    PresentModelSettings(state, model, view, current_tool, sun_preview);
    PresentContext(state, model, *context, *selection);
    PresentText3dEdit(state, *context);
    PresentHistory(state, model);
    state.document_name = FileNameUtf8(document->GetPath());
    state.modified = document->IsModified();
    // Uses the name and modified flag set just above, so it must follow them. An empty path is
    // passed on as a separate flag.
    state.window_title = WindowTitle(state.document_name, !document->GetPath().empty(), state.modified);
  } else {
    state.window_title = WindowTitle({}, false, false);
    state.modified = false;
  }

  PresentInferenceLock(state, view.GetInferenceLock());
  state.tooltip = view.GetTooltip();
  state.tooltip_position = pointer;
  PresentOverlays(state, view);

  state.has_scene_statistics = statistics.has_value();
  // Without statistics the old figures stay in place, so has_scene_statistics must be checked
  // before they are read.
  if (statistics) state.scene_statistics = *statistics;
  return state;
}

}  // namespace application
