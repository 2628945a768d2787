#include "plugins/host/PluginRecord.h"

#include "plugins/host/NativeContext.h"
#include "scripting/Engine.h"

namespace plugins {

PluginRuntime::PluginRuntime() = default;
PluginRuntime::PluginRuntime(PluginRuntime&&) noexcept = default;
PluginRuntime& PluginRuntime::operator=(PluginRuntime&&) noexcept = default;
PluginRuntime::~PluginRuntime() = default;

}  // namespace plugins
