// What makes a JavaScript engine a plugin engine: the plugin natives and the plugin prelude, and the entry calls
// through which the host drives the prelude.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scripting/EngineExtension.h"
#include "scripting/Runtime.h"

namespace plugins {

// The description every plugin engine is made from; lives as long as the program.
const scripting::EngineExtension& PluginExtension();

// One queued call of a plugin's "surface" entry.
struct PluginRequest {
  enum Kind : int32_t {
    kDraw = 0,
    kClose = 1,
    kTool = 2,
    kTimers = 3,
    kViewport = 4,
    kDeleteItems = 5,
    kFileFormat = 6,
    kFetch = 7,
    kFileDialog = 8,
  };
  int32_t kind = kDraw;
  std::string surface_id;
  // JSON text; empty for none.
  std::string inputs;
  scripting::DocumentAccess access = scripting::DocumentAccess::kEdit;
};

// The action name the prelude's "surface" entry receives for a request kind; "draw" for any unknown one.
std::string_view RequestActionName(int32_t kind);

// "start" with the plugin's identity after the entry module's namespace, then "notify" read-only unless it failed.
std::vector<scripting::EngineEntry> MakeStartCalls(std::string_view id, std::string_view name,
                                                   std::string_view version);
// "dispatch" with the command id, then "notify" read-only, always.
std::vector<scripting::EngineEntry> MakeCommandCalls(std::string_view command_id);
// "surface" with the request, its settled value written to `output`; then, unless the request only reads,
// "notify" read-only, always. An answer meant for a model that has since closed (`closed_model`) must not reach the
// model that is open now.
std::vector<scripting::EngineEntry> MakeRequestCalls(const PluginRequest& request, std::string* output,
                                                     bool closed_model = false);
// "notify" with the event names, read-only.
scripting::EngineEntry MakeNotifyCall(std::span<const std::string> events);
scripting::EngineEntry MakeDeactivateCall();

}  // namespace plugins
