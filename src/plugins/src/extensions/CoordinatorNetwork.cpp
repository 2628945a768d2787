// The frame's network step: finished plugin requests reach their plugins.
#include "application/session/DocumentSession.h"
#include "extensions/RunLimits.h"
#include "plugins/extensions/PluginCoordinator.h"
#include "plugins/host/PluginHost.h"

namespace extensions {

void PluginCoordinator::PollRequests() {
  const std::unique_ptr<RunScope> scope = MakeScope(detail::kPollLimitMs);
  // A response may change what the active plugin tool shows, so the tool draws again.
  if (host_.PollRequests(session_, scope->Options())) dirty_ = tool_refresh_ = true;
}

}  // namespace extensions
