// Reloading installed plugins whose files changed, for people writing plugins: an edit shows without a restart.
#include <fmt/format.h>

#include "host/HostImpl.h"
#include "plugins/host/PluginDiscovery.h"
#include "plugins/host/PluginExtension.h"
#include "plugins/host/PluginHost.h"
#include "scripting/Engine.h"

namespace plugins {
namespace {

constexpr int64_t kReloadCheckIntervalNs = 1'000'000'000;

}  // namespace

bool PluginHost::ReloadChangedPlugins(document::TaskHost& tasks, const scripting::RunOptions& options) {
  if (!impl_->state.reload_on_change) return false;
  const int64_t now = impl_->clock();
  if (now < impl_->next_reload_check) return false;
  impl_->next_reload_check = now + kReloadCheckIntervalNs;

  bool tried = false;
  for (size_t index = 0; index < impl_->plugins.size(); ++index) {
    PluginRecord& record = *impl_->plugins[index];
    if (record.built_in || !record.enabled || FingerprintFolder(record.folder) == record.fingerprint) continue;
    const scripting::RunResult deactivated = DeactivatePlugin(tasks, index, options);
    // The document was out of reach: the plugin keeps running and is compared again at the next check.
    if (!deactivated && deactivated.error().kind == scripting::ScriptError::kDocumentTaskFailed) continue;
    StopPlugin(index);
    if (PreparePlugin(index, InstalledCandidate(record.folder))) {
      record.error = StartPlugin(tasks, index, options, scripting::DocumentAccess::kEdit);
    }
    impl_->messages.push_back(record.error ? fmt::format("{} did not reload: {}", record.manifest.name, *record.error)
                                           : fmt::format("Reloaded {}", record.manifest.name));
    tried = true;
  }
  return tried;
}

}  // namespace plugins
