// Reading a file of a plugin's own folder for the natives that take a path from the plugin.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plugins {

struct NativeContext;

// The bytes of the file at `path` (relative, checked safe by the caller) in the plugin's folder or in-memory files.
// Throws the script exceptions "Could not read the " + description (also for a link or "..", after resolving, that
// leads out of the folder) and "The {description} is larger than {cap} bytes".
std::string ReadPluginFile(const NativeContext& context, std::string_view path, uint64_t cap,
                           std::string_view description);

}  // namespace plugins
