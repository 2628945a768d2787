// Everything the App's handling of the user's requests works on, gathered so that each piece of that handling
// (actions, dialog completions, exports, scripts) takes one argument.
#pragma once

namespace analytics {
class AnalyticsClient;
}
namespace application {
class DocumentSession;
}
namespace extensions {
class PluginCoordinator;
}
namespace recovery {
class RecoveryFiles;
}

namespace app {

class AnimationRecorder;
class HostServices;
class PreferencesStore;
class SaveWorkflow;
class ScriptRuns;
struct HostState;

struct HostContext {
  application::DocumentSession& session;
  SaveWorkflow& save_workflow;
  PreferencesStore& preferences;
  HostState& state;
  HostServices& services;
  AnimationRecorder& recorder;
  // Null where the program runs no scripts.
  ScriptRuns* scripts = nullptr;
  recovery::RecoveryFiles* recovery = nullptr;
  // Null where no usage statistics are kept.
  analytics::AnalyticsClient* analytics = nullptr;
  // Null until the scripting runtime started: plugins run in it.
  extensions::PluginCoordinator* plugins = nullptr;
};

}  // namespace app
