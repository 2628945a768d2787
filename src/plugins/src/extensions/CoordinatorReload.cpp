// The frame's reload step: edited plugins restart, also while the document is busy.
#include "application/session/DocumentSession.h"
#include "extensions/RunLimits.h"
#include "plugins/extensions/PluginCoordinator.h"
#include "plugins/host/PluginHost.h"

namespace extensions {

void PluginCoordinator::ReloadChangedPlugins() {
  // With the switch off nothing is compared, and no run scope is needed.
  if (!host_.ReloadOnChange()) return;
  const std::unique_ptr<RunScope> scope = MakeScope(detail::kWorkLimitMs);
  if (host_.ReloadChangedPlugins(session_, scope->Options())) dirty_ = true;
}

}  // namespace extensions
