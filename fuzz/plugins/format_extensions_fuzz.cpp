// The extension list an importer or exporter registers: any bytes give a list of strings or one of the two messages.
#include <cstdint>
#include <string_view>

#include "plugins/plugincontract/FormatExtensions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto extensions =
      plugincontract::ParseFormatExtensions(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!extensions && extensions.error() != "Extensions must be JSON values" &&
      extensions.error() != "Expected a string") {
    __builtin_trap();
  }
  return 0;
}
