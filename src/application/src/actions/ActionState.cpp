// Dispatching each action to its handler, refusing the session's own arms, and resetting handler state.
#include "application/actions/ActionState.h"

#include <type_traits>
#include <variant>

#include "detail/ActionHandlers.h"

namespace application {

namespace {

// Arms the session carries out itself; they never reach a handler.
template <typename Action>
constexpr bool kSessionOnly =
    std::is_same_v<Action, SetNewModelUnitsAction> || std::is_same_v<Action, RevealHiddenAction> ||
    std::is_same_v<Action, NewDocumentAction> || std::is_same_v<Action, OpenSampleAction> ||
    std::is_same_v<Action, ImportFileAction> || std::is_same_v<Action, SetDialogPreviewAction> ||
    std::is_same_v<Action, ZoomExtentsAction> || std::is_same_v<Action, ZoomSelectionAction> ||
    std::is_same_v<Action, SetStandardViewAction> || std::is_same_v<Action, SetProjectionAction> ||
    std::is_same_v<Action, ShowAxesAction> || std::is_same_v<Action, SetFaceStyleAction> ||
    std::is_same_v<Action, ShowSectionDisplayAction> || std::is_same_v<Action, AlignViewToSectionAction> ||
    std::is_same_v<Action, ShowSceneAction> || std::is_same_v<Action, AddSceneAction> ||
    std::is_same_v<Action, UpdateSceneAction> || std::is_same_v<Action, SetSunAction> ||
    std::is_same_v<Action, PreviewSunAction> || std::is_same_v<Action, PlayScenesAction> ||
    std::is_same_v<Action, StopScenesAction> || std::is_same_v<Action, SelectToolAction> ||
    std::is_same_v<Action, PositionTextureAction> || std::is_same_v<Action, TexturePositionCommandAction> ||
    std::is_same_v<Action, SelectOutlinerItemAction> || std::is_same_v<Action, OpenOutlinerMenuAction> ||
    std::is_same_v<Action, EnterContextAction> || std::is_same_v<Action, LeaveContextAction> ||
    std::is_same_v<Action, DismissContextMenuAction>;

}  // namespace

// Drops what is tied to the model being left: the copied snapshot, a half-finished component
// request and the paint's references. The soften, colour and finish keys are not touched here; the
// handlers compare their serial and revision with the current model before amending anything.
void ActionState::Reset() {
  clipboard.reset();
  pending_component_name.reset();
  paint.ForgetModel();
}

// The lambda is instantiated once for each arm of the variant, so the branch for an action is
// picked at compile time and only the variant's index is looked at when running.
document::TaskResult ActionState::Apply(const SessionAction& action, ActionContext& context, EditHost& host) {
  return std::visit(
      [&]<typename Action>(const Action& arm) -> document::TaskResult {
        // True when an overload of Handle accepting this arm is visible here. An action whose
        // overload is not declared in ActionHandlers.h still compiles and falls through to a
        // refusal below, so a new handler needs its declaration as well as its body. A handler
        // also wins over a listing in kSessionOnly, because this test comes first.
        if constexpr (requires { detail::Handle(*this, arm, context, host); }) {
          return detail::Handle(*this, arm, context, host);
        } else if constexpr (kSessionOnly<Action>) {
          // Reaching this means the session passed on an action it should have carried out, hence
          // an invalid state rather than a rejection.
          return std::unexpected(
              document::DocumentError{document::DocumentError::kInvalidState, "The session carries out this action"});
        } else {
          // Catches arms that have neither a handler nor an entry in the session's list, so adding
          // an action to the variant alone gives an error at run time, not a build failure.
          return std::unexpected(document::DocumentError{document::DocumentError::kRejected,
                                                         "This action is not available in this build."});
        }
      },
      action);
}

}  // namespace application
