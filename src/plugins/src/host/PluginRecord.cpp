// One plugin as the host holds it: its public status and what lives only while it runs.
#include "plugins/host/PluginRecord.h"

#include "plugins/host/NativeContext.h"
#include "scripting/Engine.h"

namespace plugins {

PluginRuntime::PluginRuntime() = default;
PluginRuntime::PluginRuntime(PluginRuntime&&) noexcept = default;
PluginRuntime& PluginRuntime::operator=(PluginRuntime&&) noexcept = default;
PluginRuntime::~PluginRuntime() = default;

}  // namespace plugins
