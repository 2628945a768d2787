#include "plugins/PluginRecord.h"

#include "plugins/NativeContext.h"
#include "scripting/Engine.h"

namespace plugins {

PluginRuntime::PluginRuntime() = default;
PluginRuntime::PluginRuntime(PluginRuntime&&) noexcept = default;
PluginRuntime& PluginRuntime::operator=(PluginRuntime&&) noexcept = default;
PluginRuntime::~PluginRuntime() = default;

}  // namespace plugins
