// Carrying out the session's own actions; every other action goes on to its handler.
#include <string>
#include <utility>

#include "application/camera/StandardView.h"
#include "application/materials/TexturePositioningStart.h"
#include "application/samples/SampleModels.h"
#include "application/scenes/SceneEdits.h"
#include "application/selection/SelectionQueries.h"
#include "application/sun/SunEdits.h"
#include "detail/ActionHandlers.h"
#include "detail/SessionData.h"
#include "model/Model.h"

namespace application {
namespace {

// True for every action type but the four listed, so Apply drops a pending component request by
// default. Asking for a component, making it, previewing a dialog and closing the context menu
// must leave the request in place; an action type added later clears it unless it is listed here.
bool ClearsComponentRequest(const SessionAction& action) {
  return !std::holds_alternative<RequestMakeComponentAction>(action) &&
         !std::holds_alternative<MakeComponentAction>(action) &&
         !std::holds_alternative<SetDialogPreviewAction>(action) &&
         !std::holds_alternative<DismissContextMenuAction>(action);
}

// The session's own arms; every other action goes to its handler.
class SessionArms {
 public:
  // Both references are borrowed: Apply builds this visitor as a temporary that lasts for one
  // std::visit call.
  SessionArms(DocumentSession::Data& data, const SessionAction& action) : data_(data), action_(action) {}

  // A non-template overload wins over this template when both match, so an action type reaches it
  // only if it has no arm of its own below. A new action type therefore compiles without an arm
  // and goes straight to its handler.
  template <typename Action>
  document::TaskResult operator()(const Action&) {
    return RunHandler();
  }

  document::TaskResult operator()(const SetNewModelUnitsAction& action) {
    return data_.lifecycle.SetNewDocumentUnits(action.units);
  }

  // When all three flags already match the view, this returns before the cancel, so repeating the
  // current setting doesn't interrupt the tool in use.
  document::TaskResult operator()(const RevealHiddenAction& action) {
    viewport::View& view = data_.view;
    if (action.hidden_geometry == view.ShowsHiddenGeometry() && action.hidden_objects == view.ShowsHiddenObjects() &&
        action.guides == view.ShowsGuides()) {
      return {};
    }
    data_.CancelActiveTool(tools::CancelReason::kFocusLost);
    view.SetShowHiddenGeometry(action.hidden_geometry);
    view.SetShowHiddenObjects(action.hidden_objects);
    view.SetShowGuides(action.guides);
    // Must follow the three setters, because it checks the active context against what the view
    // now shows.
    Revalidate();
    return {};
  }

  document::TaskResult operator()(const NewDocumentAction&) {
    return data_.lifecycle.RequestNew(data_.GetAvailability(), data_.MakeReplacementContext(), data_);
  }

  // The lookup yields null for an unknown sample, which becomes a kFailed error carrying the
  // requested name, before any load is requested.
  document::TaskResult operator()(const OpenSampleAction& action) {
    const SampleModel* sample = FindSampleModel(action.sample);
    if (sample == nullptr) {
      return std::unexpected(document::DocumentError{document::DocumentError::kFailed,
                                                     "This build of Quarvel has no sample " + action.sample + "."});
    }
    // The sample's bytes are already in memory; its title is passed where a file would pass its
    // path.
    return data_.lifecycle.RequestOpenBytes(sample->project, std::filesystem::path(std::string(sample->title)),
                                            data_.GetAvailability(), data_.MakeReplacementContext(), data_);
  }

  document::TaskResult operator()(const ImportFileAction& action) {
    return data_.BeginImport(action.path, action.options);
  }

  // Camera control stops before the history step, so scene playback or a glide isn't still moving
  // the camera while the handler changes the model.
  document::TaskResult operator()(const UndoAction&) {
    data_.camera_control.Stop();
    return RunHandler();
  }

  document::TaskResult operator()(const RedoAction&) {
    data_.camera_control.Stop();
    return RunHandler();
  }

  document::TaskResult operator()(const SetDialogPreviewAction& action) {
    if (action.preview) {
      data_.dialog_preview = *action.preview;
    } else {
      data_.dialog_preview.reset();
    }
    // The preview is stamped with the serial of the model it was made for. This action needs only
    // an initialized session, hence the test for a document; without one the stamp is 0.
    data_.dialog_preview_serial = data_.document ? data_.document->GetModel().GetSerial() : 0;
    return {};
  }

  // Fits what was last presented, not the model itself. With nothing presented, Fit gets an empty
  // box.
  document::TaskResult operator()(const ZoomExtentsAction&) {
    const auto& presented = data_.scene_sync.PresentedScene();
    Fit(presented ? presented->bounds : std::nullopt);
    return {};
  }

  // A selection without bounds is rejected before Fit, so the camera stays where it is.
  document::TaskResult operator()(const ZoomSelectionAction&) {
    auto bounds = SelectionBounds(data_.document->context.selection);
    if (!bounds) {
      return std::unexpected(
          document::DocumentError{document::DocumentError::kRejected, "Select something to zoom to."});
    }
    Fit(bounds);
    return {};
  }

  // Values 1 to 6 are cast straight to StandardView, so that enum's numbering must stay in step
  // with the callers. Anything else means the isometric view: 3 gives the view numbered 3, while 0
  // and 7 both give kIso. The new direction is then fitted to the extents, which also marks the
  // outcome as changed.
  document::TaskResult operator()(const SetStandardViewAction& action) {
    const bool named = action.view >= 1 && action.view <= 6;
    SetStandardView(data_.view.GetCamera(), named ? static_cast<StandardView>(action.view) : StandardView::kIso);
    return (*this)(ZoomExtentsAction{});
  }

  document::TaskResult operator()(const SetProjectionAction& action) {
    data_.view.GetCamera().SetPerspective(action.perspective);
    data_.outcome.changed = true;
    return {};
  }

  document::TaskResult operator()(const ShowAxesAction& action) {
    data_.view.SetShowAxes(action.show);
    data_.outcome.changed = true;
    return {};
  }

  document::TaskResult operator()(const SetFaceStyleAction& action) {
    data_.view.SetFaceStyle(static_cast<int32_t>(action.style));
    data_.outcome.changed = true;
    return {};
  }

  document::TaskResult operator()(const ShowSectionDisplayAction& action) {
    viewport::View& view = data_.view;
    if (action.section_planes == view.ShowsSectionPlanes() && action.section_cuts == view.ShowsSectionCuts() &&
        action.section_fill == view.ShowsSectionFill()) {
      return {};
    }
    // The cancel comes before the outcome is marked, because CancelActiveTool replaces
    // data_.outcome with a fresh one; a flag set earlier would be lost.
    data_.CancelActiveTool(tools::CancelReason::kFocusLost);
    view.SetShowSectionPlanes(action.section_planes);
    view.SetShowSectionCuts(action.section_cuts);
    view.SetShowSectionFill(action.section_fill);
    data_.outcome.changed = true;
    return {};
  }

  // The preview leaves the model alone and is tied to its serial, or to 0 without a document.
  document::TaskResult operator()(const PreviewSunAction& action) {
    data_.sun_preview.Preview(action.sun, data_.document ? data_.document->GetModel().GetSerial() : 0);
    return {};
  }

  // The preview ends first, even when the chosen sun equals the model's and nothing is committed.
  // A real change then cancels the tool before the model is edited.
  document::TaskResult operator()(const SetSunAction& action) {
    data_.sun_preview.ClearPreview();
    model::Model& model = data_.document->GetModel();
    if (action.sun == model.GetSun()) return {};
    data_.CancelActiveTool(tools::CancelReason::kHistory);
    // CommitSun is an argument, so it has run by the time RunEdit synchronises the scene. With
    // false as the last argument, RunEdit doesn't mark the outcome itself, and a failed
    // synchronisation takes precedence over the commit's result.
    return RunEdit(data_, data_.outcome, CommitSun(model, action.sun), false);
  }

  document::TaskResult operator()(const StopScenesAction&) {
    data_.camera_control.Stop();
    return {};
  }

  document::TaskResult operator()(const SelectToolAction& action) { return data_.SelectTool(action.tool); }

  document::TaskResult operator()(const AlignViewToSectionAction&) { return data_.AlignViewToSection(); }

  // In kEnter mode a successful navigation also switches to the Select tool, unlike the outliner
  // arm below.
  document::TaskResult operator()(const EnterContextAction& action) {
    return data_.EnterContext(action.path, NavigationMode::kEnter, OutlinerSelectionMode::kReplace);
  }

  document::TaskResult operator()(const SelectOutlinerItemAction& action) {
    // Replacing drops the plugin selection up front, so it is gone even if entering the item then
    // fails. Other modes keep it.
    if (action.mode == OutlinerSelectionMode::kReplace) data_.view.SetPluginSelection({});
    auto entered = data_.EnterContext(action.item, NavigationMode::kOutliner, action.mode);
    // Set after EnterContext, which may cancel the tool and so reset the outcome. It also covers
    // the case where EnterContext finds nothing to change and returns success early.
    if (entered) data_.outcome.changed = true;
    return entered;
  }

  document::TaskResult operator()(const LeaveContextAction&) {
    data_.LeaveContext();
    return {};
  }

  document::TaskResult operator()(const ClearSelectionAction&) { return WithoutPluginSelection(); }
  document::TaskResult operator()(const SelectAllAction&) { return WithoutPluginSelection(); }
  document::TaskResult operator()(const SelectRelatedAction&) { return WithoutPluginSelection(); }

  // Selected plugin items go to their plugins; geometry selected with them is deleted as usual.
  document::TaskResult operator()(const DeleteSelectionAction&) {
    // Plugin items are deleted first. The handler is skipped only if that call reports true and no
    // model elements are selected; with both kinds selected, or no plugin deletion, the handler
    // still runs.
    if (data_.plugin_state.DeleteSelectedItems(data_.view) && data_.document->context.selection.GetElements().empty()) {
      data_.outcome.changed = true;
      return {};
    }
    return RunHandler();
  }

  // The model selection is inverted first, and the plugin items follow only if that succeeded, so
  // a failure doesn't leave just one half inverted.
  document::TaskResult operator()(const InvertSelectionAction&) {
    document::TaskResult inverted = RunHandler();
    if (inverted) data_.plugin_state.InvertItemSelection(data_.view);
    return inverted;
  }

  // Nothing is left to do here: Apply has already reset the context menu before visiting.
  document::TaskResult operator()(const DismissContextMenuAction&) { return {}; }

  // Scenes and texture positioning come with their own features.
  document::TaskResult operator()(const AddSceneAction&) {
    // The new list is built from the current camera, hidden layers and section display, then
    // handed to CommitScenes as one edit.
    model::Model& model = data_.document->GetModel();
    return CommitScenes(AddSceneToList(model.GetScenes(), data_.view.GetCamera(), HiddenLayerIds(model),
                                       CaptureSectionState(model, data_.view)),
                        "Add scene");
  }

  document::TaskResult operator()(const UpdateSceneAction& action) {
    model::Model& model = data_.document->GetModel();
    return CommitScenes(UpdateSceneInList(model.GetScenes(), action.scene, data_.view.GetCamera(),
                                          HiddenLayerIds(model), CaptureSectionState(model, data_.view)),
                        "Update scene");
  }

  // Scene indices count from 0, so with three scenes index 3 is refused. The glide time comes from
  // the action if given, otherwise from the model's scene transition.
  document::TaskResult operator()(const ShowSceneAction& action) {
    model::Model& model = data_.document->GetModel();
    if (action.scene >= model.GetScenes().size()) {
      return std::unexpected(document::DocumentError{document::DocumentError::kFailed, "There is no such scene"});
    }
    const double glide = action.glide_seconds.value_or(model.GetSceneTransition().glide_time);
    // The camera goes first: if it can't start towards the scene, the error returns before the
    // scene's other state is applied.
    if (auto gliding = data_.camera_control.ShowScene(data_.view.GetCamera(), model, action.scene, glide); !gliding) {
      return gliding;
    }
    data_.outcome.changed = true;
    return data_.ApplySceneState(action.scene);
  }

  document::TaskResult operator()(const PlayScenesAction&) {
    // Playing only starts the camera here. TickCameraControl applies the state of each scene
    // reported as reached, provided the session is editable at that moment.
    data_.camera_control.Play(data_.view.GetCamera(), data_.document->GetModel());
    data_.outcome.changed = true;
    return {};
  }
  document::TaskResult operator()(const PositionTextureAction& action) {
    // Cancel before making the context and starting the new mode, so the context reflects the
    // session after the old tool has ended, and the outcome set below survives.
    data_.CancelActiveTool(tools::CancelReason::kFocusLost);
    tools::ToolContext context = data_.MakeToolContext();
    auto started = StartTexturePositioning(data_.tools, context, action.face, action.point);
    if (!started) {
      return std::unexpected(document::DocumentError{document::DocumentError::kRejected, started.error().message});
    }
    // Reached only after a successful start: clears earlier gesture and click tracking, so the new
    // mode doesn't inherit it.
    data_.ResetInputGesture();
    data_.tool_error.clear();
    data_.outcome.changed = true;
    return {};
  }

  document::TaskResult operator()(const TexturePositionCommandAction& action) {
    tools::ToolContext context = data_.MakeToolContext();
    // The command's result is handled by ApplyToolResult, so this arm itself returns success
    // whatever the command did.
    data_.ApplyToolResult(RunTexturePositioningCommand(data_.tools, context, action.command));
    return {};
  }
  document::TaskResult operator()(const OpenOutlinerMenuAction& action) {
    return data_.OpenOutlinerMenu(action.item, action.position);
  }

 private:
  // Shared by adding and updating scenes. It dereferences the document, which the edit access
  // level checked in Apply guarantees to be open.
  document::TaskResult CommitScenes(SceneListEdit edited, std::string_view name) {
    ActionContext context{*data_.document, data_.outcome, data_.CurrentToolKind()};
    return detail::CommitSceneEdit(std::move(edited), name, context, data_);
  }

  // Passes the whole variant on, since edit_state does its own dispatch. Every action that gets
  // here needs document or edit access, so the document can be dereferenced without a test.
  document::TaskResult RunHandler() {
    ActionContext context{*data_.document, data_.outcome, data_.CurrentToolKind()};
    return data_.edit_state.Apply(action_, context, data_);
  }

  document::TaskResult WithoutPluginSelection() {
    data_.view.SetPluginSelection({});
    return RunHandler();
  }

  // A display change may hide the active context: it falls back to the part still shown.
  void Revalidate() {
    OpenDocumentState& document = *data_.document;
    // True means the active context had to change, so a tool working in the old one is cancelled.
    // The boundary is refreshed either way, since the display flags may have altered what is
    // shown.
    if (data_.navigation.Revalidate(document.context, document.GetModel(), data_.view)) {
      data_.CancelActiveTool(tools::CancelReason::kFocusLost);
    }
    data_.navigation.RefreshBoundary(document.context, data_.view);
  }

  // The camera is fitted using both the full view size and the part of it that is visible, so the
  // two must be in the same units. An empty box is passed through for FitBoxInViewport to handle.
  void Fit(const std::optional<cgmath::BBox3<double>>& box) {
    const auto size = data_.view.GetSize();
    FitBoxInViewport(data_.view.GetCamera(), box, {static_cast<float>(size.width), static_cast<float>(size.height)},
                     data_.VisibleRect());
    data_.outcome.changed = true;
  }

  DocumentSession::Data& data_;
  // The same variant that is being visited, kept so that RunHandler can forward it whole.
  const SessionAction& action_;
};

}  // namespace

// Access is checked before anything changes, so a refused action leaves the context menu and any
// component request untouched. A variant left without a value by an exception throws at once,
// since it has no action to check.
document::TaskResult DocumentSession::Data::Apply(const SessionAction& action) {
  if (action.valueless_by_exception()) throw std::bad_variant_access();
  if (auto access = CheckAccess(GetAccessLevel(action)); !access) return access;
  context_menu.reset();
  if (ClearsComponentRequest(action)) edit_state.ClearComponentRequest();
  return std::visit(SessionArms(*this, action), action);
}

}  // namespace application
