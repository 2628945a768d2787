// The calls into running plugins on behalf of the rest of the program: commands, queued requests, turning plugins
// on and off, grants, timers and change notifications.
#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "host/HostImpl.h"
#include "model/Model.h"
#include "plugins/host/PluginHost.h"
#include "plugins/plugincontract/ToolState.h"
#include "scripting/Engine.h"

namespace plugins {
namespace {

using scripting::DocumentAccess;
using scripting::RunResult;
using scripting::ScriptError;

// The body owns its calls and location, so it doesn't depend on the caller's temporaries. An
// output pointer inside a call is still only borrowed: the string given to MakeRequestCalls must
// outlive the run.
PluginRunBody EntriesBody(std::vector<scripting::EngineEntry> calls, std::string location) {
  return [calls = std::move(calls), location = std::move(location)](scripting::Engine& engine, scripting::Lease& lease,
                                                                    const scripting::RunOptions& options) {
    return engine.RunEntries(lease, options, calls, location);
  };
}

// A change that applies now but whose save failed still says so.
RunResult WithSaveOutcome(RunResult change, const std::expected<void, std::string>& saved, std::string_view name) {
  // A failed run takes precedence: when both the run and the save fail, only the run's error is
  // returned.
  if (!change || saved) return change;
  return HostError(
      fmt::format("The change to {} applies now, but couldn't be saved, so it won't last after a restart: {}", name,
                  saved.error()));
}

bool HasStatefulCommand(const PluginRecord& record) {
  return std::ranges::any_of(record.commands, &PluginCommand::stateful);
}

}  // namespace

// Only runs the plugin's own deactivate entry; the engine stays until StopPlugin, which SetEnabled
// calls afterwards. A plugin that isn't running has nothing to deactivate, and that counts as
// success.
RunResult PluginHost::DeactivatePlugin(document::TaskHost& tasks, size_t index, const scripting::RunOptions& options) {
  const PluginRecord& record = *impl_->plugins[index];
  if (!record.IsRunning()) return {};
  return RunInPlugin(tasks, index, options, EntriesBody({MakeDeactivateCall()}, record.entry_path.string()),
                     DocumentAccess::kEdit);
}

// The checks go from the outermost cause inward, so the message names the first thing that stands
// in the way: not installed, turned off, not loaded, then no such command.
RunResult PluginHost::RunCommand(document::TaskHost& tasks, std::string_view plugin_id, std::string_view command_id,
                                 scripting::RunOptions options) {
  const std::optional<size_t> index = impl_->IndexOf(plugin_id);
  if (!index) return HostError(fmt::format("No plugin '{}' is installed", plugin_id));
  const PluginRecord& record = *impl_->plugins[*index];
  if (!record.enabled) return HostError(fmt::format("The plugin '{}' is turned off", record.manifest.name));
  if (!record.IsRunning()) return HostError(fmt::format("The plugin '{}' did not load", record.manifest.name));
  if (std::ranges::find(record.commands, command_id, &PluginCommand::id) == record.commands.end()) {
    return HostError(fmt::format("The plugin '{}' has no command '{}'", record.manifest.name, command_id));
  }
  return RunInPlugin(tasks, *index, options, EntriesBody(MakeCommandCalls(command_id), record.entry_path.string()),
                     DocumentAccess::kEdit);
}

// Takes the index on trust and doesn't check that the plugin runs; RunToolEvents and RunTimers
// check that first. The run writes its result through the pointer to output, so read output only
// after this returns success.
RunResult PluginHost::RunAction(document::TaskHost& tasks, size_t index, const PluginRequest& request,
                                const scripting::RunOptions& options, std::string& output) {
  const PluginRecord& record = *impl_->plugins[index];
  return RunInPlugin(tasks, index, options, EntriesBody(MakeRequestCalls(request, &output), record.entry_path.string()),
                     request.access);
}

RunResult PluginHost::SetEnabled(document::TaskHost& tasks, std::string_view plugin_id, bool enabled,
                                 const scripting::RunOptions& options) {
  const std::optional<size_t> index = impl_->IndexOf(plugin_id);
  if (!index) return HostError(fmt::format("No plugin '{}' is installed", plugin_id));
  PluginRecord& record = *impl_->plugins[*index];
  // Asking for the state it already has neither saves nor starts anything. A plugin that is on but
  // failed to start is therefore not retried by turning it on again; it has to be turned off
  // first.
  if (record.enabled == enabled) return {};
  record.enabled = enabled;
  if (enabled) {
    impl_->state.disabled.erase(record.manifest.id);
  } else {
    impl_->state.disabled.insert(record.manifest.id);
  }
  // Saved before any plugin code runs, so the choice is written whatever the start or the
  // deactivation does. The outcome is held back and joined to the result at the end.
  const std::expected<void, std::string> saved = impl_->SaveState();
  RunResult change;
  if (enabled) {
    // Without entry source there is nothing to start, so the error already on the record stays and
    // is what the caller gets.
    if (!record.entry_source.empty()) record.error = StartPlugin(tasks, *index, options, DocumentAccess::kEdit);
    if (record.error) change = HostError(*record.error);
  } else {
    // The order matters: deactivate needs the plugin still running. StopPlugin follows even when
    // deactivate fails, so a faulty plugin can't keep itself on.
    change = DeactivatePlugin(tasks, *index, options);
    StopPlugin(*index);
    // With entry source present, the error is dropped, since turning the plugin on again makes a
    // new attempt. Without source the error still holds and stays visible.
    if (record.error && !record.entry_source.empty()) record.error.reset();
  }
  return WithSaveOutcome(std::move(change), saved, record.manifest.name);
}

RunResult PluginHost::SetPermissionsGranted(document::TaskHost& tasks, std::string_view plugin_id, bool granted,
                                            const scripting::RunOptions& options) {
  const std::optional<size_t> index = impl_->IndexOf(plugin_id);
  if (!index) return HostError(fmt::format("No plugin '{}' is installed", plugin_id));
  PluginRecord& record = *impl_->plugins[*index];
  if (record.built_in) return {};
  if (granted) {
    // Records the permissions of the manifest as it is now, replacing what an earlier grant held.
    impl_->state.granted.insert_or_assign(record.manifest.id, record.manifest.permissions);
  } else {
    impl_->state.granted.erase(record.manifest.id);
    impl_->network.Revoke(record.manifest.id);
  }
  // Has to come after the change to the granted map, which it reads, and before any plugin code
  // below, so that code runs under the new permissions.
  RefreshEffectivePermissions(record.granted, record.manifest.id, record.built_in, record.manifest.permissions,
                              impl_->state.granted);
  const std::expected<void, std::string> saved = impl_->SaveState();
  RunResult change;
  // A grant may be what a plugin that is on was waiting for, so it is started now. One already
  // running isn't restarted; if it has a stateful command it gets a notify with no events, after a
  // grant as well as after a withdrawal. That call is read-only.
  if (granted && record.enabled && !record.IsRunning() && !record.entry_source.empty()) {
    record.error = StartPlugin(tasks, *index, options, DocumentAccess::kEdit);
    if (record.error) change = HostError(*record.error);
  } else if (record.IsRunning() && HasStatefulCommand(record)) {
    change = RunInPlugin(tasks, *index, options, EntriesBody({MakeNotifyCall({})}, record.entry_path.string()),
                         DocumentAccess::kRead);
  }
  return WithSaveOutcome(std::move(change), saved, record.manifest.name);
}

RunResult PluginHost::CompleteFileDialog(document::TaskHost& tasks, const PluginFileDialog& dialog,
                                         const std::optional<std::filesystem::path>& chosen,
                                         const scripting::RunOptions& options) {
  // A plugin removed while the dialog was open is no error: the answer is dropped without a
  // message.
  const std::optional<size_t> index = impl_->IndexOf(dialog.plugin_id);
  if (!index) return {};
  PluginRecord& record = *impl_->plugins[*index];
  // The start that asked is gone, and nothing waits for the answer.
  if (!record.IsRunning() || record.generation != dialog.generation) return {};
  const std::string location = record.entry_path.string();
  RunResult run = RunInPlugin(
      tasks, *index, options,
      [&](scripting::Engine& engine, scripting::Lease& lease, const scripting::RunOptions& run_options) {
        nlohmann::json input = {{"id", dialog.request_id}};
        // Compared inside the run because the model is reached through the lease. Another serial
        // means the dialog was opened over a different model; the plugin is then told "closed" and
        // gets no file, even if one was chosen.
        const bool closed = lease.task.model.GetSerial() != dialog.model_serial;
        if (closed) {
          input["closed"] = true;
        } else if (chosen && record.granted.files_dialog) {
          PluginRuntime& runtime = record.runtime;
          // The counter goes up before use, so with a counter at 0 the first handle is "1", the
          // next "2". The plugin receives the handle and the bare file name; the full path stays
          // in chosen_files.
          const std::string handle = std::to_string(++runtime.chosen_file_serial);
          runtime.chosen_files.insert_or_assign(handle, ChosenFile{*chosen, dialog.save, true});
          input["file"] = {{"handle", handle}, {"name", chosen->filename().string()}};
        } else {
          input["file"] = nullptr;
        }
        // A file name needn't be valid UTF-8, and dump throws on such text by default; the replace
        // handler substitutes the bad bytes.
        PluginRequest request{PluginRequest::kFileDialog, "",
                              input.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                              DocumentAccess::kEdit};
        std::string output;
        return engine.RunEntries(lease, run_options, MakeRequestCalls(request, &output, closed), location);
      },
      DocumentAccess::kEdit);
  // A failure of the document task isn't blamed on the plugin in the messages, but the caller
  // still gets it.
  if (!run && run.error().kind != ScriptError::kDocumentTaskFailed) ReportProblem(record, run.error().message);
  return run;
}

// Each entry stands alone: a plugin that fails, draws too much or returns malformed state gets a
// message and no report, and the others go on. The result can thus be shorter than the input, so
// match reports by plugin and tool id, not by position.
std::vector<plugincontract::PluginToolReport> PluginHost::RunToolEvents(
    document::TaskHost& tasks, std::span<const plugincontract::PluginToolEvents> events,
    const scripting::RunOptions& options) {
  constexpr size_t kMaxToolStateBytes = 8 * 1024 * 1024;
  std::vector<plugincontract::PluginToolReport> reports;
  for (const plugincontract::PluginToolEvents& entry : events) {
    const std::optional<size_t> index = impl_->IndexOf(entry.plugin_id);
    if (!index || !impl_->plugins[*index]->IsRunning()) continue;
    std::string output;
    RunResult run = RunAction(tasks, *index,
                              {PluginRequest::kTool, entry.tool_id, plugincontract::ToolEventsToJson(entry.events),
                               DocumentAccess::kEditKeepTool},
                              options, output);
    const PluginRecord& record = *impl_->plugins[*index];
    if (!run) {
      ReportProblem(record, run.error().message);
      continue;
    }
    // Checked before parsing, so oversized output costs no parse. Exactly 8 MiB still passes; the
    // shift by 20 turns the byte count back into 8 for the message.
    if (output.size() > kMaxToolStateBytes) {
      ReportProblem(record, fmt::format("its tool drew more than {} MiB", kMaxToolStateBytes >> 20));
      continue;
    }
    std::expected<plugincontract::PluginToolState, std::string> state = plugincontract::ParseToolState(output);
    if (!state) {
      ReportProblem(record, fmt::format("its tool drew something malformed: {}", state.error()));
      continue;
    }
    reports.push_back({entry.plugin_id, entry.tool_id, std::move(*state)});
  }
  return reports;
}

// Gives nullopt when no timer is waiting, and 0 when one is overdue: with timers due at 500 and
// 800 and the clock at 600, the earliest gives -100, which is raised to 0.
std::optional<int64_t> PluginHost::NanosecondsUntilTimer() const {
  std::optional<int64_t> earliest;
  for (const std::unique_ptr<PluginRecord>& record : impl_->plugins) {
    // These conditions must match those in RunTimers. A timer counted here but skipped there would
    // keep the wait at 0 without ever running.
    if (!record->IsRunning() || record->timers_off || !record->runtime.timer_due) continue;
    earliest = std::min(earliest.value_or(*record->runtime.timer_due), *record->runtime.timer_due);
  }
  if (!earliest) return std::nullopt;
  return std::max<int64_t>(*earliest - impl_->clock(), 0);
}

// Returns whether any plugin's timers ran, a failed run included. A plugin that the frame budget
// turns away keeps its due time and is considered again on the next call.
bool PluginHost::RunTimers(document::TaskHost& tasks, const scripting::RunOptions& options) {
  const scripting::RunOptions limited = Impl::PerFrameOptions(options);
  // Read once for the whole pass, so every plugin is measured against the same moment however long
  // the earlier ones take.
  const int64_t now = impl_->clock();
  const size_t count = impl_->plugins.size();
  bool ran = false;
  for (size_t k = 0; k < count; ++k) {
    // Starts at a different plugin as the frame number changes, so the same ones aren't always
    // last when the budget runs short. With 3 plugins in frame 4 the order is 1, 2, 0.
    const size_t index = (k + static_cast<size_t>(impl_->budget.Frame())) % count;
    PluginRecord& record = *impl_->plugins[index];
    if (!record.IsRunning() || record.timers_off || !record.runtime.timer_due || *record.runtime.timer_due > now) {
      continue;
    }
    // The key joins the plugin's id with the kind of work, so timers and events of one plugin are
    // admitted separately.
    if (!impl_->budget.Admit(fmt::format("{}\n{}", record.manifest.id, "timers"))) continue;
    std::string output;
    RunResult run = RunAction(tasks, index, {PluginRequest::kTimers, "", "", DocumentAccess::kEditCancelToolOnWrite},
                              limited, output);
    if (run) {
      ran = true;
      continue;
    }
    // The trouble lies with the document task rather than this plugin, so the pass ends without a
    // message; the result still tells whether earlier plugins ran.
    if (run.error().kind == ScriptError::kDocumentTaskFailed) return ran;
    std::string message = std::move(run.error().message);
    // A run that was cut off would likely cost as much again on each pass, so the plugin's timers
    // are switched off. Other errors are only reported and leave the timers on.
    if (run.error().kind == ScriptError::kTimeLimit || run.error().kind == ScriptError::kCanceled) {
      record.timers_off = true;
      message += "\nIts timers are off until it is turned off and on again or reloads";
    }
    ReportProblem(record, message);
    ran = true;
  }
  return ran;
}

// Compares the document with the state kept from the previous call and tells the plugins what
// changed. Failures come back in the result instead of going through ReportProblem.
ChangeNotification PluginHost::NotifyChanges(document::TaskHost& tasks, const scripting::RunOptions& options) {
  ChangeNotification notification;
  const scripting::RunOptions limited = Impl::PerFrameOptions(options);
  const auto interested = [](const PluginRecord& record) {
    return !record.runtime.listening.empty() || HasStatefulCommand(record);
  };
  // With nobody interested, no state is captured. Dropping the baseline means a plugin that starts
  // listening later isn't sent changes from before that time.
  if (std::ranges::none_of(impl_->plugins, [&](const auto& record) { return interested(*record); })) {
    impl_->baseline.reset();
    return notification;
  }
  std::optional<DocumentState> current = CaptureState(tasks, impl_->viewport);
  // Returns before the baseline is touched, so changes missed by a failed capture still show up in
  // the next comparison.
  if (!current) return notification;
  // The new state becomes the baseline at once. The first capture has nothing to be compared with,
  // so it yields no events.
  std::optional<DocumentState> previous = std::exchange(impl_->baseline, std::move(current));
  const std::vector<std::string> events =
      previous ? DiffDocumentStates(*previous, *impl_->baseline) : std::vector<std::string>();
  const bool beyond_view = std::ranges::any_of(
      events, [](const std::string& event) { return event != "cameraChanged" && event != "viewResized"; });

  const size_t count = impl_->plugins.size();
  for (size_t k = 0; k < count; ++k) {
    const size_t index = (k + static_cast<size_t>(impl_->budget.Frame())) % count;
    PluginRecord& record = *impl_->plugins[index];
    if (!record.IsRunning() || !interested(record)) continue;
    PluginRuntime& runtime = record.runtime;
    // Begins with events held back earlier and adds the new ones the plugin listens for, without
    // duplicates: pending "a" plus new "a" and "b" gives "a", "b".
    std::vector<std::string> list = runtime.pending_events;
    for (const std::string& event : events) {
      if (runtime.listening.contains(event) && std::ranges::find(list, event) == list.end()) list.push_back(event);
    }
    // With nothing to deliver and nothing owed, a notify is sent only if something changed.
    // Changes of just the camera or view size reach only plugins with a stateful command; any
    // other change also reaches a listener that didn't ask for it, with an empty list.
    if (list.empty() && !runtime.outstanding) {
      if (events.empty()) continue;
      if (!beyond_view && !HasStatefulCommand(record)) continue;
    }
    // When the budget refuses, the events are kept for a later call. The flag is needed besides
    // the list, because a notify with an empty list can be owed too.
    if (!impl_->budget.Admit(fmt::format("{}\n{}", record.manifest.id, "events"))) {
      runtime.pending_events = std::move(list);
      runtime.outstanding = true;
      continue;
    }
    // Cleared before the run, so events whose delivery fails aren't sent again.
    runtime.pending_events.clear();
    runtime.outstanding = false;
    notification.notified = true;
    RunResult run = RunInPlugin(tasks, index, limited, EntriesBody({MakeNotifyCall(list)}, record.entry_path.string()),
                                DocumentAccess::kRead);
    if (!run) notification.failures.push_back(fmt::format("{}: {}", record.manifest.name, run.error().message));
  }
  return notification;
}

}  // namespace plugins
