// One element of a frame's action list: a session action (same records, same kinds) or a request to the program.
#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "application/actions/HostAction.h"
#include "application/actions/PluginAction.h"
#include "application/actions/SessionAction.h"

namespace application {

namespace detail {

template <class Variant, class... More>
struct AppendAlternatives;

template <class... First, class... More>
struct AppendAlternatives<std::variant<First...>, More...> {
  using type = std::variant<First..., More...>;
};

}  // namespace detail

// The session actions keep their kinds, so an action below the session count is handed to the session as the same
// alternative of SessionAction. The plugin actions follow them, then the requests to the program.
using Action = detail::AppendAlternatives<
    SessionAction, RunPluginCommandAction, SetPluginEnabledAction, SetPluginReloadAction, SetPluginPermissionsAction,
    RequestPluginFormatAction, RequestPluginInstallAction, ConfirmPluginInstallAction, SetPluginCatalogAction,
    PluginUiInputAction, SetPluginSurfaceOpenAction, RequestOpenAction, RequestSaveAction, ResolveDiscardAction,
    ConfirmOverwriteAction, RequestImportAction, ExportImageAction, ExportAnimationAction, RequestExportGltfAction,
    RequestRunScriptAction, RunScriptFileAction, RunInConsoleAction, SubmitConsoleLineAction, ClearConsoleAction,
    RequestFeedbackAction, SetUsageStatisticsAction, SetRecoveryFilesAction, SetInterfaceThemeAction,
    ResolveRecoveryAction, SetEnvironmentAction, SetFeedbackEmailAction, SetCustomShortcutsAction, SetShowWelcomeAction,
    ReportWelcomeChoiceAction, ExitAction, ImportMaterialFileAction, ExportMaterialFileAction>::type;

inline constexpr size_t kSessionActionCount = std::variant_size_v<SessionAction>;
static_assert(std::is_same_v<std::variant_alternative_t<kSessionActionCount, Action>, RunPluginCommandAction>);
static_assert(std::is_same_v<std::variant_alternative_t<kSessionActionCount + 9, Action>, SetPluginSurfaceOpenAction>);

// Whether the action is one of the plugin actions, which the plugin coordinator applies.
inline bool IsPluginAction(const Action& action) {
  return action.index() >= kSessionActionCount && action.index() < kSessionActionCount + 10;
}

// The session action an action is; none for a request to the program.
inline std::optional<SessionAction> AsSessionAction(const Action& action) {
  return std::visit(
      []<typename Alternative>(const Alternative& alternative) -> std::optional<SessionAction> {
        if constexpr (std::is_constructible_v<SessionAction, const Alternative&>) {
          return SessionAction(alternative);
        } else {
          return std::nullopt;
        }
      },
      action);
}

// The same session action as a frame's action.
inline Action ToAction(SessionAction action) {
  return std::visit([](auto&& alternative) { return Action(std::move(alternative)); }, std::move(action));
}

}  // namespace application
