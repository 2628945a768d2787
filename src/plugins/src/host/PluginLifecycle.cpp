// The life of one plugin: preparing its record from a candidate, starting its engine, stopping it, and running a
// call in it so that a run stopped at its limit leaves a freshly restarted plugin behind.
#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "foundation/files/RegularFile.h"
#include "host/HostImpl.h"
#include "plugins/extensions/PluginFiles.h"
#include "plugins/host/NativeContext.h"
#include "plugins/host/PackageFiles.h"
#include "plugins/host/PluginHost.h"
#include "plugins/host/PluginInstall.h"
#include "scripting/Engine.h"

namespace plugins {
namespace {

namespace fs = std::filesystem;

// The key of a path in a plugin's in-memory files.
std::string MemoryKey(const fs::path& relative) {
  // The path is normalized by its text alone, so "./lib/../main.js" and "main.js" give the same
  // key and find the same entry.
  std::string key = relative.lexically_normal().generic_string();
  std::ranges::replace(key, '\\', '/');
  return key;
}

// A module of a plugin that runs from its folder: links and ".." are resolved first, and only files that are then
// still inside the folder are read.
std::optional<std::string> ReadModuleFromDisk(const fs::path& folder, const fs::path& requested) {
  std::error_code error;
  // Both sides are resolved before they are compared. If only the requested path were, a plugin
  // folder that is itself reached through a link would seem to hold none of its own files.
  const fs::path root = fs::weakly_canonical(folder, error);
  if (error) return std::nullopt;
  const fs::path target = fs::weakly_canonical(requested, error);
  if (error) return std::nullopt;
  // With the folder at /p/a, a link that resolves to /p/b/x.js gives "../b/x.js" here. The result
  // "." means the folder itself, which is not a module.
  const std::string relative = target.lexically_relative(root).generic_string();
  if (relative == "." || !extensions::IsSafeRelativePath(relative)) return std::nullopt;
  // The resolved path is read, not the requested one, so the path that was checked is the path
  // that is opened.
  auto text = files::ReadRegularFileText(target, kMaxPackageBytes);
  if (!text) return std::nullopt;
  return std::move(*text);
}

// Works on path text only and never touches the disk, so a built-in plugin needs no real folder. A
// path that can't be expressed relative to the folder gives an empty `relative` and counts as not
// found, as does a key the map doesn't hold.
std::optional<std::string> ReadModuleFromMemory(const PluginFiles& files, const fs::path& folder,
                                                const fs::path& requested) {
  const fs::path relative = requested.lexically_normal().lexically_relative(folder.lexically_normal());
  const auto found = files.find(MemoryKey(relative));
  if (relative.empty() || found == files.end()) return std::nullopt;
  return found->second;
}

// Leaving "network" out when nothing can fetch makes CheckPluginCompatibility treat it as a known
// feature that isn't offered here, so the user isn't told to update the program for it.
std::vector<std::string_view> OfferedFeatures(bool can_fetch) {
  std::vector<std::string_view> offered;
  for (std::string_view feature : kPluginFeatures) {
    if (feature != "network" || can_fetch) offered.push_back(feature);
  }
  return offered;
}

}  // namespace

// Every candidate gets a record, even one that is broken or disabled, so its error and state can
// still be looked up by index. Only plugins that are both enabled and prepared run code here.
void PluginHost::Load(document::TaskHost& tasks, std::span<const PluginCandidate> candidates,
                      const scripting::RunOptions& options) {
  for (const PluginCandidate& candidate : candidates) {
    // The record lives behind a pointer because a started engine and its context keep addresses
    // into it, and those must survive the vector growing for later candidates.
    impl_->plugins.push_back(std::make_unique<PluginRecord>());
    const size_t index = impl_->plugins.size() - 1;
    const bool prepared = PreparePlugin(index, candidate);
    PluginRecord& record = *impl_->plugins[index];
    // Read after PreparePlugin, which sets the id: from the manifest, or from the folder name when
    // the manifest could not be read.
    record.enabled = !impl_->state.disabled.contains(record.manifest.id);
    if (record.enabled && prepared) {
      record.error = StartPrepared(tasks, index, options, scripting::DocumentAccess::kEdit);
    }
  }
  // Captured once, after the loop, when the start code of all enabled plugins has already run.
  impl_->baseline = CaptureState(tasks, impl_->viewport);
}

// Returns true only when the manifest, entry source and settings are all in place. Each false
// return leaves its reason in `record.error`. It can run again on the same record: the loaded id
// and the settings carry over, the rest is refreshed.
bool PluginHost::PreparePlugin(size_t index, const PluginCandidate& candidate) {
  PluginRecord& record = *impl_->plugins[index];
  record.folder = candidate.folder;
  record.built_in = candidate.files.has_value();
  if (record.built_in) record.files = *candidate.files;
  record.error.reset();
  record.entry_source.clear();
  // Taken before any check can fail, so a plugin with a broken manifest also has the fingerprint
  // of its folder.
  record.fingerprint = record.built_in ? PluginFingerprint{} : FingerprintFolder(record.folder);

  std::expected<PluginManifest, std::string> manifest = candidate.manifest_failure.empty()
                                                            ? ParsePluginManifest(candidate.manifest_text)
                                                            : std::unexpected(candidate.manifest_failure);
  if (!manifest) {
    // A record that never had an id borrows the folder name to be listed under. On a later failed
    // prepare the id and name already there are kept.
    if (record.manifest.id.empty()) {
      record.manifest.id = record.folder.filename().string();
      record.manifest.name = record.manifest.id;
    }
    record.error = std::move(manifest.error());
    return false;
  }
  // The id may not change once a manifest has loaded, because disabled plugins, grants and
  // settings are looked up by it. A borrowed folder name doesn't count: folder "tools" with a
  // broken manifest may later load as "acme.tools", but from then on only as that.
  if (record.manifest_loaded && manifest->id != record.manifest.id) {
    record.error = fmt::format("The plugin's id changed to '{}'; restart Quarvel to load it", manifest->id);
    return false;
  }
  record.manifest = std::move(*manifest);
  record.manifest_loaded = true;
  // Must follow the manifest assignment, since the effective permissions are worked out from what
  // this manifest requests.
  RefreshEffectivePermissions(record.granted, record.manifest.id, record.built_in, record.manifest.permissions,
                              impl_->state.granted);
  if (std::optional<std::string> error = VerifyInstalledFiles(index)) {
    record.error = std::move(error);
    return false;
  }
  record.entry_path = record.folder / record.manifest.entry;
  // Only records before this one are compared, so the first holder keeps the id. If records 0 and
  // 2 share an id, 2 is refused and 0 is unaffected. Earlier records count even when disabled or
  // failed.
  const bool taken = std::any_of(impl_->plugins.begin(), impl_->plugins.begin() + static_cast<ptrdiff_t>(index),
                                 [&](const auto& earlier) { return earlier->manifest.id == record.manifest.id; });
  std::optional<std::string> source;
  if (record.built_in) source = ReadModuleFromMemory(record.files, record.folder, record.entry_path);
  // Checked before the duplicate id, so a plugin with both problems reports the incompatibility.
  if (std::optional<std::string> incompatible =
          CheckPluginCompatibility(record.manifest, OfferedFeatures(impl_->network.fetcher != nullptr))) {
    record.error = std::move(incompatible);
    return false;
  }
  if (taken) {
    record.error = fmt::format("Another plugin already uses the id '{}'", record.manifest.id);
    return false;
  }
  // A built-in plugin never falls back to the disk; if its own files lack the entry, the next
  // check fails it.
  if (!source && !record.built_in) source = ReadModuleFromDisk(record.folder, record.entry_path);
  if (!source) {
    record.error = "Could not read the entry module '" + record.entry_path.string() + "'";
    return false;
  }
  record.entry_source = std::move(*source);
  // Loaded once per record, so preparing again doesn't replace settings held in memory. Without a
  // settings folder the plugin starts with empty ones.
  if (!record.settings) {
    record.settings = impl_->settings_dir.empty()
                          ? extensions::PluginSettings{}
                          : extensions::LoadPluginSettings(impl_->settings_dir / (record.manifest.id + ".json"),
                                                           record.manifest.name, impl_->messages);
  }
  return true;
}

// No error means that no mismatch was found, not that there was something to compare with;
// `install_recorded` tells the two apart. For a recorded install that matches, `record.files` ends
// up holding the very contents the digest was computed from.
std::optional<std::string> PluginHost::VerifyInstalledFiles(size_t index) {
  PluginRecord& record = *impl_->plugins[index];
  record.package_digest.clear();
  record.install_recorded = false;
  // Has to come before the files are cleared: PreparePlugin has just filled them, and a built-in
  // plugin has no folder to read them from again.
  if (record.built_in) return std::nullopt;
  record.files.clear();
  std::expected<std::vector<PackageFile>, std::string> package = ListPackageFiles(record.folder);
  if (package) record.package_digest = ComputePackageDigest(*package);
  // The record inside the folder moved in with the files it describes; the state's entry only speaks for a folder
  // without one, since it may be written before or after the files moved.
  std::optional<std::string> expected;
  if (auto text = files::ReadRegularFileText(record.folder / kInstallRecordName, kMaxPackageBytes)) {
    expected = std::move(*text);
  } else if (text.error() == files::FileReadFailure::kSize) {
    expected = std::string();  // no record this large was ever written: it matches no files
  }
  // Keyed by the folder's name, not by the manifest's id, and used only when the folder gave no
  // expectation of its own.
  if (const auto installed = impl_->state.installed.find(record.folder.filename().string());
      !expected && installed != impl_->state.installed.end()) {
    expected = installed->second;
  }
  record.install_recorded = expected.has_value();
  // Nothing was recorded, so nothing can disagree. `record.files` stays empty and the plugin runs
  // from its folder, even when the listing above failed.
  if (!expected) return std::nullopt;
  // With a record, a folder that can't be listed counts as changed too.
  if (!package || *expected != record.package_digest)
    return "Its files changed since it was installed; install it again";
  // The contents are moved out only now, after the digest has been taken from them.
  for (PackageFile& file : *package) record.files.emplace(std::move(file.path), std::move(file.contents));
  return std::nullopt;
}

// Checks the files again because they may have changed since PreparePlugin. On any error the
// plugin is left stopped, and the message is returned but not stored in `record.error`; that is up
// to the caller. Stopping comes first because the running engine's module reader refers to
// `record.files`, which the check clears.
std::optional<std::string> PluginHost::StartPlugin(document::TaskHost& tasks, size_t index,
                                                   const scripting::RunOptions& options,
                                                   scripting::DocumentAccess access) {
  StopPlugin(index);
  if (std::optional<std::string> error = VerifyInstalledFiles(index)) return error;
  return StartPrepared(tasks, index, options, access);
}

// Needs a record that PreparePlugin accepted and that has no engine running. Any failure goes
// through StopPlugin, so no half-started plugin remains.
std::optional<std::string> PluginHost::StartPrepared(document::TaskHost& tasks, size_t index,
                                                     const scripting::RunOptions& options,
                                                     scripting::DocumentAccess access) {
  PluginRecord& record = *impl_->plugins[index];
  // A new start forgets what was switched off during the last run. RunInPlugin, which must not
  // forget it, saves these three values and puts them back.
  record.timers_off = false;
  record.stopped_surfaces.clear();
  record.viewport_off = false;
  // Each start gets a new number, copied into the context below, so one run of the plugin can be
  // told from the next.
  ++record.generation;
  record.runtime.engine = std::make_unique<scripting::Engine>(&PluginExtension());
  scripting::Engine& engine = *record.runtime.engine;
  const bool from_memory = record.built_in || record.install_recorded;
  if (from_memory) {
    // The files are captured by reference, so they must not be cleared or refilled while this
    // engine lives.
    engine.SetModuleReader([&files = record.files, folder = record.folder](const fs::path& requested) {
      return ReadModuleFromMemory(files, folder, requested);
    });
    // Replaces the text PreparePlugin read from the disk with the one from the checked files, so
    // the entry and its imports come from the same set.
    if (auto source = ReadModuleFromMemory(record.files, record.folder, record.entry_path)) {
      record.entry_source = std::move(*source);
    }
  } else {
    engine.SetModuleReader(
        [folder = record.folder](const fs::path& requested) { return ReadModuleFromDisk(folder, requested); });
  }
  if (std::optional<std::string> setup_error = engine.SetupError()) {
    StopPlugin(index);
    return setup_error;
  }

  auto context = std::make_unique<NativeContext>();
  context->record = &record;
  // A built-in plugin gets no folder; its natives find files through `files`, set below.
  context->folder = record.built_in ? fs::path() : record.folder;
  context->messages = &impl_->messages;
  context->locale = &impl_->locale;
  context->number_format = &impl_->number_format;
  context->network = &impl_->network;
  context->tool_request = &impl_->tool_request;
  context->camera_request = &impl_->camera_request;
  context->viewport = &impl_->viewport;
  context->selected_items = &impl_->selected_items;
  context->clock = &impl_->clock;
  context->generation = record.generation;
  context->data_folder = impl_->data_dir.empty() ? fs::path() : impl_->data_dir / record.manifest.id;
  // Non-null makes ReadPluginFile look only in memory; null sends it to the folder.
  context->files = from_memory ? &record.files : nullptr;
  context->dialog_requests = &impl_->dialog_requests;
  context->state = &impl_->state;
  context->save_state = [impl = impl_.get()] { (void)impl->SaveState(); };
  // The engine gets a plain pointer. Moving the owner into the runtime next doesn't move the
  // context itself, so the pointer stays good until StopPlugin.
  engine.SetHostContext(context.get());
  record.runtime.context = std::move(context);

  const std::vector<scripting::EngineEntry> calls =
      MakeStartCalls(record.manifest.id, record.manifest.name, record.manifest.version);
  const std::string location = record.entry_path.string();
  const scripting::RunResult run = impl_->runtime->Execute(
      tasks, options, location,
      [&](scripting::Lease& lease, const scripting::RunOptions& run_options) {
        return engine.RunModule(lease, run_options, record.entry_path, record.entry_source, calls);
      },
      access);
  // Start code may have registered commands or surfaces before it failed; StopPlugin removes them
  // with the engine.
  if (!run) {
    StopPlugin(index);
    return run.error().message;
  }
  return std::nullopt;
}

// Can be called on a plugin that is already stopped. It drops what a run created and keeps the
// manifest, files, settings and error, so the plugin can be started again.
void PluginHost::StopPlugin(size_t index) {
  PluginRecord& record = *impl_->plugins[index];
  // The engine goes first: its natives point into the context.
  record.runtime.engine.reset();
  record.runtime = PluginRuntime();
  record.commands.clear();
  record.file_formats.clear();
  impl_->network.Forget(record.manifest.id);
  record.surfaces.clear();
  // These requests are shared by all plugins, so only the ones this plugin made may go. The same
  // holds for the tool and camera requests below.
  std::erase_if(impl_->dialog_requests,
                [&](const PluginFileDialog& dialog) { return dialog.plugin_id == record.manifest.id; });
  if (impl_->tool_request && impl_->tool_request->origin.plugin_id == record.manifest.id) {
    impl_->tool_request.reset();
  }
  if (impl_->camera_request && impl_->camera_request->origin.plugin_id == record.manifest.id) {
    impl_->camera_request.reset();
  }
}

// The plugin must be running, as its engine is used without a check. A stopped run still returns
// its own error after the restart, with a line added on what became of the plugin.
scripting::RunResult PluginHost::RunInPlugin(document::TaskHost& tasks, size_t index,
                                             const scripting::RunOptions& options, const PluginRunBody& body,
                                             scripting::DocumentAccess access) {
  const int64_t began = impl_->clock();
  PluginRecord& record = *impl_->plugins[index];
  scripting::Engine& engine = *record.runtime.engine;
  scripting::RunResult run = impl_->runtime->Execute(
      tasks, options, record.entry_path.string(),
      [&](scripting::Lease& lease, const scripting::RunOptions& run_options) {
        return body(engine, lease, run_options);
      },
      access);
  // Other errors, such as an exception in plugin code, leave the engine and the plugin's state as
  // they are.
  if (!run && (run.error().kind == scripting::ScriptError::kTimeLimit ||
               run.error().kind == scripting::ScriptError::kCanceled)) {
    // The engine may have been left in the middle of plugin code.
    const bool timers_off = record.timers_off;
    // Copied before StartPlugin, because StartPrepared clears the originals. Without this, a
    // surface that was switched off would come back with each restart.
    std::set<std::string, std::less<>> stopped_surfaces = record.stopped_surfaces;
    const bool viewport_off = record.viewport_off;
    // A read-only call restarts the plugin with kEditCancelToolOnWrite, since this run executes
    // its whole start code and not just the call. Other access kinds carry over.
    const scripting::DocumentAccess restart_access =
        access == scripting::DocumentAccess::kRead ? scripting::DocumentAccess::kEditCancelToolOnWrite : access;
    // Destroys the engine that `engine` refers to, so that reference must not be used from here
    // on.
    std::optional<std::string> restart_error = StartPlugin(tasks, index, options, restart_access);
    record.timers_off = timers_off;
    record.stopped_surfaces = std::move(stopped_surfaces);
    record.viewport_off = viewport_off;
    if (restart_error) {
      run.error().message += "\nThe plugin could not restart: " + *restart_error;
      record.error = std::move(restart_error);
    } else {
      run.error().message += "\nThe plugin was restarted, so its earlier state is gone";
    }
  }
  // The time of a restart is charged too: a call stopped after 250 ticks of the clock with a
  // restart of 80 spends 330.
  impl_->budget.Spend(impl_->clock() - began);
  return run;
}

}  // namespace plugins
