// Runs of a plugin's importers and exporters on a file the user chose.
#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "host/HostImpl.h"
#include "model/Model.h"
#include "plugins/host/PluginHost.h"
#include "scripting/Engine.h"

namespace plugins {
namespace {

using scripting::DocumentAccess;
using scripting::RunResult;
using scripting::ScriptError;

}  // namespace

RunResult PluginHost::RunFileFormat(document::TaskHost& tasks, const PluginOrigin& origin, std::string_view format_id,
                                    bool exporter, const std::filesystem::path& path,
                                    const scripting::RunOptions& options) {
  const std::optional<size_t> index = impl_->IndexOf(origin.plugin_id);
  if (!index || !impl_->plugins[*index]->IsRunning()) {
    return HostError(fmt::format("No plugin '{}' is running", origin.plugin_id));
  }
  PluginRecord& record = *impl_->plugins[*index];
  const std::string_view kind_word = exporter ? "export" : "import";
  const auto dropped = [&](std::string_view reason) {
    const std::string message = fmt::format("the {} was dropped because {}", kind_word, reason);
    ReportProblem(record, message);
    return HostError(fmt::format("{}: {}", record.manifest.name, message));
  };
  if (record.generation != origin.generation) return dropped("the plugin restarted");
  const bool registered = std::ranges::any_of(record.file_formats, [&](const PluginFileFormat& format) {
    return format.id == format_id && format.exporter == exporter;
  });
  if (!registered) {
    return HostError(
        fmt::format("{} has no {} '{}'", record.manifest.name, exporter ? "exporter" : "importer", format_id));
  }

  // The grant lets the plugin reach this one file, without any permission, for this run only.
  const std::string handle = std::to_string(++record.runtime.chosen_file_serial);
  record.runtime.chosen_files.insert_or_assign(handle, ChosenFile{path, exporter, false});
  const nlohmann::json input = {{"handle", handle}, {"name", path.filename().string()}, {"export", exporter}};
  // An exporter only reads the model; an importer edits it as one undo step.
  const DocumentAccess access = exporter ? DocumentAccess::kRead : DocumentAccess::kEdit;
  const PluginRequest request{PluginRequest::kFileFormat, std::string(format_id),
                              input.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), access};
  const uint64_t generation = record.generation;
  const std::string location = record.entry_path.string();
  bool other_model = false;
  RunResult run = RunInPlugin(
      tasks, *index, options,
      [&](scripting::Engine& engine, scripting::Lease& lease,
          const scripting::RunOptions& run_options) -> std::optional<ScriptError> {
        if (lease.task.model.GetSerial() != origin.serial) {
          other_model = true;
          return std::nullopt;
        }
        std::string output;
        return engine.RunEntries(lease, run_options, MakeRequestCalls(request, &output), location);
      },
      access);
  // A restart in the run made a new start whose handles count afresh; they are not this run's.
  if (record.generation == generation) record.runtime.chosen_files.erase(handle);

  if (other_model) return dropped("another model opened");
  if (!run && run.error().kind != ScriptError::kDocumentTaskFailed) ReportProblem(record, run.error().message);
  return run;
}

}  // namespace plugins
