// Everything the App's handling of the user's requests works on, gathered so that each piece of that handling
// (actions, dialog completions, exports) takes one argument.
#pragma once

namespace application {
class DocumentSession;
}

namespace app {

class AnimationRecorder;
class HostServices;
class PreferencesStore;
class SaveWorkflow;
struct HostState;

struct HostContext {
  application::DocumentSession& session;
  SaveWorkflow& save_workflow;
  PreferencesStore& preferences;
  HostState& state;
  HostServices& services;
  AnimationRecorder& recorder;
};

}  // namespace app
