// The plugins' panels, dialogs, Properties sections and tool options: each frame's draws, with the user's changes,
// and opening and closing them at the interface's request.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/HostImpl.h"
#include "model/Model.h"
#include "plugins/host/NativeContext.h"
#include "plugins/host/PluginExtension.h"
#include "plugins/host/PluginHost.h"
#include "plugins/host/PluginSurface.h"
#include "plugins/plugincontract/WidgetList.h"
#include "scripting/Engine.h"

namespace plugins {
namespace {

using scripting::DocumentAccess;
using scripting::RunResult;
using scripting::ScriptError;

// A failed draw is tried again, without changes, this long after the pass that failed.
constexpr int64_t kSurfaceRetryNs = 1'000'000'000;

// The pointer leads into the record's own surface list, so don't keep it across a run of plugin
// code, which may add surfaces; DrawSurfaces looks the id up again after each run. Null means the
// plugin has no such surface.
PluginSurface* FindSurface(PluginRecord& record, std::string_view surface_id) {
  const auto found = std::ranges::find(record.surfaces, surface_id, &PluginSurface::id);
  return found == record.surfaces.end() ? nullptr : &*found;
}

// A draw without user changes asks for read access whatever the surface is, so a plain repaint
// never requests the right to edit.
DocumentAccess DrawAccess(SurfaceKind kind, bool with_changes) {
  if (!with_changes) return DocumentAccess::kRead;
  // A tool's options change what the tool does, so the tool stays; any other surface ends the tool first.
  return kind == SurfaceKind::kToolOptions ? DocumentAccess::kEditKeepTool : DocumentAccess::kEdit;
}

// Keeps the widget JSON a draw returned, or the reason it was refused.
void AcceptDraw(PluginRuntime& runtime, PluginSurface& surface, std::string json, int64_t retry) {
  // The widgets are left alone, so the last accepted list stays next to the error. The stored time
  // makes DrawSurfaces pass over draws without changes until it is reached.
  const auto refuse = [&](std::string error) {
    surface.error = std::move(error);
    runtime.failed_surfaces.insert_or_assign(surface.id, retry);
  };
  if (json.size() > kMaxWidgetJsonBytes) {
    refuse(fmt::format("The panel's widgets take more than {} MiB", kMaxWidgetJsonBytes >> 20));
    return;
  }
  const bool properties = surface.kind == SurfaceKind::kPropertiesSection;
  std::string& last = runtime.last_widget_json[surface.id];
  // The text "null" means there is nothing to show: a Properties section closes, while any other
  // surface stays open without widgets.
  if (json == "null") {
    if (properties) surface.open = false;
    surface.widgets.reset();
    // Forgetting the text matters when a draw returns A, then null, then A again: the second A
    // must count as new, or the widgets would stay reset.
    last.clear();
  } else if (json != last) {
    std::expected<plugincontract::PluginWidgetList, std::string> parsed = plugincontract::ParseWidgetList(json);
    if (!parsed) {
      // Emptied, so the same faulty text is parsed, and reported, again.
      last.clear();
      refuse("Malformed widgets: " + parsed.error());
      return;
    }
    // A new list replaces the pointer instead of changing the old list, so whoever still holds the
    // earlier pointer keeps a complete list.
    surface.widgets = std::make_shared<const plugincontract::PluginWidgetList>(std::move(*parsed));
    last = std::move(json);
    if (properties) surface.open = true;
  } else if (properties) {
    surface.open = true;
  }
  surface.error.reset();
  runtime.failed_surfaces.erase(surface.id);
}

// The edit group all changes of a draw share when they are one gesture's; none for a mix, or outside a gesture.
std::optional<uint64_t> GestureOf(std::span<const extensions::WidgetChange> changes) {
  // Group 0 stands for a change outside a gesture. Changes with groups 7, 7 give 7, while 7, 8
  // give none.
  if (changes.empty() || changes.front().edit_group == 0) return std::nullopt;
  const uint64_t group = changes.front().edit_group;
  const bool shared = std::ranges::all_of(changes, [&](const auto& change) { return change.edit_group == group; });
  return shared ? std::optional<uint64_t>(group) : std::nullopt;
}

}  // namespace

// The enum's value is the index, so the names must stay in the order of the enumerators; a value
// past the end reads as "panel".
std::string_view SurfaceKindName(SurfaceKind kind) {
  static constexpr std::array<std::string_view, 4> kNames = {"panel", "dialog", "Properties section", "tool's options"};
  const auto index = static_cast<size_t>(kind);
  return index < kNames.size() ? kNames[index] : kNames[0];
}

// Opening also lifts a stop and a pending retry, so the next pass may draw the surface at once.
// Only panels are remembered in the saved state.
void NativeContext::SetSurfaceOpen(PluginSurface& surface, bool open) {
  surface.open = open;
  if (open) {
    record->stopped_surfaces.erase(surface.id);
    record->runtime.failed_surfaces.erase(surface.id);
  }
  if (surface.kind != SurfaceKind::kPanel) return;
  const std::string entry = fmt::format("{}/{}", record->manifest.id, surface.id);
  // Both branches tell whether the set really changed, so opening a panel that is already listed
  // doesn't save the state again.
  const bool changed = open ? state->open_panels.insert(entry).second : state->open_panels.erase(entry) > 0;
  if (changed && save_state) save_state();
}

// Returns true when a draw carried changes, or when one failed and the plugin's record holds an
// error; plain repaints alone give false.
bool PluginHost::DrawSurfaces(document::TaskHost& tasks, std::span<const SurfaceInput> inputs,
                              const scripting::RunOptions& options) {
  const int64_t started = impl_->clock();
  const int64_t retry = started + kSurfaceRetryNs;
  const scripting::RunOptions quiet = Impl::PerFrameOptions(options);
  const std::string stopped_error = fmt::format(
      "Stopped: it took longer than {} s to draw. Close and reopen it to try again.", kCallTimeLimitMs / 1000);
  const size_t count = impl_->plugins.size();
  bool drew = false;
  for (size_t k = 0; k < count; ++k) {
    // The starting plugin moves on with the frame number, so the same plugins don't always come
    // first for the budget. With 3 plugins, frame 4 visits 1, 2, 0.
    const size_t index = (k + static_cast<size_t>(impl_->budget.Frame())) % count;
    PluginRecord& record = *impl_->plugins[index];
    // A draw may add surfaces or stop the plugin, so both are checked at every step.
    for (size_t i = 0; record.IsRunning() && i < record.surfaces.size(); ++i) {
      const PluginSurface& surface = record.surfaces[i];
      // A closed Properties section is still drawn, because its own result decides in AcceptDraw
      // whether it opens.
      if (!surface.open && surface.kind != SurfaceKind::kPropertiesSection) continue;
      // The id is copied because the reference into the list may not survive the run below.
      const std::string surface_id = surface.id;
      // The generation must match too, so changes made on widgets of an earlier load of the plugin
      // are not handed to the current one.
      const auto input = std::ranges::find_if(inputs, [&](const SurfaceInput& candidate) {
        return candidate.plugin_id == record.manifest.id && candidate.surface_id == surface_id &&
               candidate.generation == record.generation;
      });
      const std::string changes =
          input == inputs.end() ? std::string("{}") : plugincontract::WidgetInputsToJson(input->changes);
      const bool with_changes = changes != "{}";
      // Only draws without changes can be put off by a stop, a retry time or the budget; the
      // user's changes go through at once.
      if (!with_changes) {
        if (record.stopped_surfaces.contains(surface_id)) {
          record.surfaces[i].error = stopped_error;
          continue;
        }
        // Retry times are compared with the start of the pass. A failure in a pass that began at
        // 5.0 s is skipped at 5.9 s and drawn again at 6.0 s.
        if (const auto failed = record.runtime.failed_surfaces.find(surface_id);
            failed != record.runtime.failed_surfaces.end() && failed->second > started) {
          continue;
        }
        if (!impl_->budget.Admit(fmt::format("{}\n{}", record.manifest.id, "surface/" + surface_id))) continue;
      }
      // A draw of one gesture's changes amends the undo step of that gesture's previous draw.
      const std::optional<uint64_t> gesture = with_changes ? GestureOf(input->changes) : std::nullopt;
      std::optional<LastWidgetEdit>& pass = impl_->surface_pass;
      const bool continues = gesture && pass && pass->plugin_id == record.manifest.id &&
                             pass->surface_id == surface_id && pass->generation == record.generation &&
                             pass->edit_group == *gesture;
      uint64_t serial = 0;
      std::optional<scripting::EditMerge> merged;
      std::string output;
      const PluginRequest request{PluginRequest::kDraw, surface_id, changes, DrawAccess(surface.kind, with_changes)};
      const PluginRunBody body = [&](scripting::Engine& engine, scripting::Lease& lease,
                                     const scripting::RunOptions& run_options) {
        // The serial is read under the lease, before the plugin's code runs. Amending needs it to
        // equal the one noted for the gesture's previous draw; otherwise a fresh merge starts.
        serial = lease.task.model.GetSerial();
        if (gesture) {
          lease.edit_merge = continues && pass->model_serial == serial
                                 ? scripting::EditMerge{.entry_id = pass->entry_id, .amend = true}
                                 : scripting::EditMerge{};
        }
        std::optional<ScriptError> error =
            engine.RunEntries(lease, run_options, MakeRequestCalls(request, &output), record.entry_path.string());
        // Read back after the run, since the entry that the gesture's next draw should amend is
        // taken from here.
        merged = lease.edit_merge;
        return error;
      };
      const RunResult run = RunInPlugin(tasks, index, with_changes ? options : quiet, body, request.access);
      // With the document out of reach the whole pass ends, and the remaining surfaces keep what
      // they have until a later pass.
      if (!run && run.error().kind == ScriptError::kDocumentTaskFailed) return drew;
      if (with_changes) {
        if (gesture && merged && merged->amend) {
          pass = LastWidgetEdit{.plugin_id = record.manifest.id,
                                .surface_id = surface_id,
                                .generation = record.generation,
                                .edit_group = *gesture,
                                .model_serial = serial,
                                .entry_id = merged->entry_id};
        } else if (!continues) {
          // Changes that don't continue the remembered gesture end it, so a later draw can't amend
          // its entry. A continuing draw that yields nothing to amend keeps the memory, and the
          // gesture may still go on.
          pass.reset();
        }
      }
      if (with_changes || (!run && record.error)) drew = true;
      const int64_t after_run = impl_->clock();
      // The run may have moved or removed the surface, so it is looked up afresh and a missing one
      // is passed over.
      PluginSurface* again = FindSurface(record, surface_id);
      if (again != nullptr) {
        if (run) {
          AcceptDraw(record.runtime, *again, std::move(output), retry);
        } else {
          again->error = run.error().message;
          // Running out of time or being canceled stops the surface until it is reopened; other
          // errors only wait for the retry time.
          if (run.error().kind == ScriptError::kTimeLimit || run.error().kind == ScriptError::kCanceled) {
            record.stopped_surfaces.insert(surface_id);
          } else {
            record.runtime.failed_surfaces.insert_or_assign(surface_id, retry);
          }
        }
      }
      // The clock was read after the run, so this charges just the handling of its result, mainly
      // parsing the widgets.
      impl_->budget.Spend(impl_->clock() - after_run);
    }
  }
  return drew;
}

RunResult PluginHost::SetSurfaceOpen(document::TaskHost& tasks, std::string_view plugin_id, std::string_view surface_id,
                                     bool open, const scripting::RunOptions& options) {
  const std::optional<size_t> index = impl_->IndexOf(plugin_id);
  if (!index || !impl_->plugins[*index]->IsRunning()) {
    return HostError(fmt::format("No plugin '{}' is running", plugin_id));
  }
  PluginRecord& record = *impl_->plugins[*index];
  PluginSurface* surface = FindSurface(record, surface_id);
  if (surface == nullptr) {
    return HostError(fmt::format("The plugin '{}' has no panel or dialog '{}'", record.manifest.name, surface_id));
  }
  if (open) {
    // Reopening is how the user clears a stop, also when the surface is open already.
    record.stopped_surfaces.erase(surface->id);
    record.runtime.failed_surfaces.erase(surface->id);
  }
  // Asking for the state the surface already has succeeds without saving anything or calling the
  // plugin.
  if (surface->open == open) return {};
  record.runtime.context->SetSurfaceOpen(*surface, open);
  // Only closing a dialog sends the plugin a request. The dialog is marked closed by then, so a
  // failing close handler doesn't keep it open.
  if (open || surface->kind != SurfaceKind::kDialog) return {};
  std::string output;
  return RunAction(tasks, *index, {PluginRequest::kClose, std::string(surface_id), "{}", DocumentAccess::kEdit},
                   options, output);
}

}  // namespace plugins
