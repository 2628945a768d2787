// Importers and exporters a plugin offers the user; the host runs them later on a file the user chose.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/natives/PluginNatives.h"
#include "plugins/plugincontract/FormatExtensions.h"
#include "scripting/ScriptException.h"

namespace plugins::detail {

using scripting::Call;
using scripting::ScriptException;
using scripting::Value;

namespace {

constexpr size_t kMaxFileFormats = 50;

}  // namespace

Value RegisterFileFormat(Call& call) {
  NativeContext& context = ContextOf(call, "register file formats");
  PluginFileFormat format;
  format.exporter = call.GetBoolean(0);
  format.id = call.GetString(1);
  format.name = call.GetString(2);
  auto extensions = plugincontract::ParseFormatExtensions(call.GetString(3));
  if (!extensions) throw ScriptException(ScriptException::kTypeError, extensions.error());
  format.extensions = std::move(*extensions);
  // The program's own files stay the program's: a plugin could otherwise take over opening and saving them.
  for (const std::string& extension : format.extensions) {
    if (extension == "qrvl" || extension == "skp") {
      throw ScriptException(
          ScriptException::kTypeError,
          fmt::format("Quarvel reads and writes .{} files itself; plugins can't claim them", extension));
    }
  }
  std::vector<PluginFileFormat>& formats = context.record->file_formats;
  const bool taken = std::ranges::any_of(formats, [&](const PluginFileFormat& other) {
    return other.id == format.id && other.exporter == format.exporter;
  });
  if (taken) {
    throw ScriptException(
        ScriptException::kTypeError,
        fmt::format("This plugin already has {} '{}'", format.exporter ? "an exporter" : "an importer", format.id));
  }
  if (formats.size() >= kMaxFileFormats) {
    throw ScriptException(ScriptException::kRangeError,
                          fmt::format("A plugin may register at most {} file formats", kMaxFileFormats));
  }
  formats.push_back(std::move(format));
  return {};
}

}  // namespace plugins::detail
