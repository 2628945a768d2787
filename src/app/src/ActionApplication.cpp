// Carrying out a frame's requests in order: session actions go to the session, the program's own are handled here.
#include "app/ActionApplication.h"

#include <utility>

#include "app/AnimationExport.h"
#include "app/GltfModelExport.h"
#include "app/HostContext.h"
#include "app/HostServices.h"
#include "app/HostState.h"
#include "app/ImageExport.h"
#include "app/ModelImport.h"
#include "app/PreferencesStore.h"
#include "app/SaveWorkflow.h"
#include "app/ScriptActions.h"
#include "app/StartupHandOuts.h"
#include "application/session/DocumentSession.h"
#include "plugins/extensions/PluginCoordinator.h"
#include "services/analytics/AnalyticsClient.h"
#include "services/recovery/RecoveryFiles.h"

namespace app {
namespace {

// The session decides first. When it refuses the action, its message is reported and nothing is
// stored, so the preferences file never receives units the session turned down.
void ApplySessionAction(HostContext& context, const application::SessionAction& action) {
  auto applied = context.session.Apply(action);
  if (!applied) {
    context.session.ReportError(std::move(applied.error().message));
    return;
  }
  // Units are the one session action that also reaches the preferences file. They go through
  // StoreNewModelUnits, not Store, so the units watcher does not hand them back as another
  // window's change.
  if (const auto* units = std::get_if<application::SetNewModelUnitsAction>(&action)) {
    context.preferences.StoreNewModelUnits(units->units);
  }
}

// One overload per request to the program; session actions never reach it.
struct HostActionHandler {
  // A reference is enough: ApplyAction builds the handler for a single visit, and the context
  // outlives that call.
  HostContext& context;

  void operator()(const application::RequestOpenAction&) const {
    context.services.OpenFileDialog({.kind = gui::FileDialogKind::kOpenModel, .directory = context.state.last_folder});
  }
  void operator()(const application::RequestSaveAction& action) const {
    context.save_workflow.RequestSave(action.save_as);
  }
  void operator()(const application::ResolveDiscardAction& action) const {
    context.save_workflow.ResolveDiscard(action.choice);
  }
  void operator()(const application::ConfirmOverwriteAction& action) const {
    context.save_workflow.ConfirmOverwrite(action.overwrite);
  }
  void operator()(const application::RequestImportAction&) const { RequestModelImport(context); }
  void operator()(const application::ExportImageAction& action) const { RequestImageExport(context, action); }
  void operator()(const application::ExportAnimationAction& action) const { RequestAnimationExport(context, action); }
  void operator()(const application::RequestExportGltfAction&) const { RequestGltfExport(context); }
  void operator()(const application::RequestRunScriptAction& action) const { ApplyScriptAction(context, action); }
  void operator()(const application::RunScriptFileAction& action) const { ApplyScriptAction(context, action); }
  void operator()(const application::RunInConsoleAction& action) const { ApplyScriptAction(context, action); }
  void operator()(const application::SubmitConsoleLineAction& action) const { ApplyScriptAction(context, action); }
  void operator()(const application::ClearConsoleAction& action) const { ApplyScriptAction(context, action); }
  void operator()(const application::RequestFeedbackAction&) const { context.state.feedback_requested = true; }
  void operator()(const application::SetUsageStatisticsAction& action) const {
    // Analytics may be absent in a run; the choice is then dropped here, as nothing in this
    // overload writes it to the preferences.
    if (context.analytics != nullptr) context.analytics->SetUsageStatistics(action.on);
  }
  void operator()(const application::SetRecoveryFilesAction& action) const {
    // Stored before the null check, so the choice is kept even in a run without recovery. The
    // other fields of the temporary hold defaults, which do no harm because Store writes only the
    // named setting; the setting and the field filled in must therefore match, here and in the
    // overloads below.
    context.preferences.Store(preferences::Setting::kRecoveryFiles, {.recoveryFiles = action.enabled});
    if (context.recovery == nullptr) return;
    if (action.enabled) {
      context.recovery->OpenStore();
    } else {
      // Turning recovery off also drops the current copy instead of only stopping new ones.
      context.recovery->DiscardCurrent();
    }
  }
  void operator()(const application::ResolveRecoveryAction& action) const {
    if (context.recovery != nullptr) context.recovery->Resolve(action.id, action.discard);
  }
  void operator()(const application::ReportWelcomeChoiceAction& action) const {
    if (context.analytics == nullptr) return;
    // Choice 0 records the sample and 1 the open; every other value, negative ones included,
    // counts as a start.
    const analytics::Milestone kind = action.choice == 0   ? analytics::Milestone::kWelcomeSample
                                      : action.choice == 1 ? analytics::Milestone::kWelcomeOpen
                                                           : analytics::Milestone::kWelcomeStart;
    context.analytics->Record(kind, "");
  }
  void operator()(const application::SetInterfaceThemeAction& action) const {
    // Only the System choice needs the desktop's theme looked up and passed on. What is stored
    // below is the mode as chosen, so System stays System in the file and is not replaced by the
    // theme it resolved to.
    if (action.mode == theme::ThemeMode::kSystem) {
      context.services.SetSystemTheme(SystemTheme() == theme::ThemeMode::kLight);
    }
    context.preferences.Store(preferences::Setting::kTheme, {.theme = action.mode});
  }
  void operator()(const application::SetEnvironmentAction& action) const {
    // Backdrop, studio color and shading form one setting and are written together. The cast
    // relies on the action's mode using the same numbers as preferences::Backdrop. Shading 1 gives
    // pbr true, while 0 or 2 gives false.
    context.preferences.Store(
        preferences::Setting::kEnvironment,
        {.environment = preferences::Environment{.backdrop = static_cast<preferences::Backdrop>(action.mode),
                                                 .studioColor = action.backdrop,
                                                 .pbr = action.shading == 1}});
  }
  void operator()(const application::SetFeedbackEmailAction& action) const {
    context.preferences.Store(preferences::Setting::kFeedbackEmail, {.feedbackEmail = action.email});
  }
  void operator()(const application::SetCustomShortcutsAction& action) const {
    context.preferences.Store(preferences::Setting::kShortcuts, {.shortcuts = action.shortcuts});
  }
  void operator()(const application::SetShowWelcomeAction& action) const {
    context.preferences.Store(preferences::Setting::kShowWelcome, {.showWelcome = action.show});
  }
  void operator()(const application::ExitAction&) const { context.services.RequestQuit(); }
  void operator()(const application::ImportMaterialFileAction& action) const {
    context.state.material_files.Import(action.path, action.model_serial);
  }
  void operator()(const application::ExportMaterialFileAction& action) const {
    // The model is fetched only while a document is available. Without one, Export is still
    // called, with a null model, so the outcome is decided there and not here.
    const model::Model* model = context.session.IsDocumentAvailable() ? &context.session.GetModel() : nullptr;
    context.state.material_files.Export(model, action.material, action.path);
  }

  // Lets std::visit compile for the alternatives without an overload above; for the others the
  // plain overload wins over the template. A new program request without its own overload also
  // lands here and does nothing, with no compile error.
  template <typename SessionAlternative>
  void operator()(const SessionAlternative&) const {}
};

}  // namespace

// Tries the three groups in order: plugin, session, then the program's own. Each action is handled
// by one group only, and the visit relies on the first two having returned already.
void ApplyAction(HostContext& context, const application::Action& action) {
  if (application::IsPluginAction(action)) {
    // Without a coordinator the plugin action is dropped; the return below keeps it from reaching
    // the session or the handler.
    if (context.plugins != nullptr) context.plugins->Apply(action);
    return;
  }
  if (auto session_action = application::AsSessionAction(action)) {
    ApplySessionAction(context, *session_action);
    return;
  }
  std::visit(HostActionHandler{context}, action);
}

}  // namespace app
