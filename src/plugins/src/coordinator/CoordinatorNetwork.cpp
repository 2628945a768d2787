// The frame's network step: finished plugin requests reach their plugins.
#include "application/DocumentSession.h"
#include "coordinator/RunLimits.h"
#include "extensions/PluginCoordinator.h"
#include "plugins/PluginHost.h"

namespace extensions {

void PluginCoordinator::PollRequests() {
  const std::unique_ptr<RunScope> scope = MakeScope(detail::kPollLimitMs);
  if (host_.PollRequests(session_, scope->Options())) dirty_ = true;
}

}  // namespace extensions
