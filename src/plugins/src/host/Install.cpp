// Installing a package while the program runs: the earlier version stops, the files are swapped in by the install
// transaction, the state records the package, and the new version starts. A failure puts back the state and the
// earlier version.
#include <fmt/format.h>

#include <system_error>

#include "host/HostImpl.h"
#include "plugins/host/PluginDiscovery.h"
#include "plugins/host/PluginExtension.h"
#include "plugins/host/PluginInstall.h"
#include "scripting/Engine.h"

namespace plugins {
namespace {

namespace fs = std::filesystem;

bool NamesSomething(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// The plugin's id, or the id with "-2", "-3" and so on, whichever names nothing yet.
fs::path NewPluginFolder(const fs::path& plugins_folder, std::string_view id) {
  fs::path folder = plugins_folder / std::string(id);
  for (int suffix = 2; NamesSomething(folder); ++suffix) folder = plugins_folder / fmt::format("{}-{}", id, suffix);
  return folder;
}

}  // namespace

scripting::RunResult PluginHost::Install(document::TaskHost& tasks, const PluginPackage& package,
                                         const fs::path& plugins_folder, const scripting::RunOptions& options) {
  const PluginManifest& manifest = package.manifest;
  const std::optional<size_t> found = impl_->IndexOf(manifest.id);
  if (found && impl_->plugins[*found]->built_in) {
    return HostError(
        fmt::format("{} is built into Quarvel and can't be replaced", impl_->plugins[*found]->manifest.name));
  }
  const fs::path target = found ? impl_->plugins[*found]->folder : NewPluginFolder(plugins_folder, manifest.id);
  bool was_running = false;
  if (found) {
    was_running = impl_->plugins[*found]->IsRunning();
    // Its outcome does not matter: the plugin goes either way.
    (void)DeactivatePlugin(tasks, *found, options);
    StopPlugin(*found);
  }

  const extensions::ExtensionsState before = impl_->state;
  impl_->state.pins[manifest.id].insert_or_assign(manifest.version, package.digest);
  if (!manifest.permissions.IsEmpty()) impl_->state.granted.insert_or_assign(manifest.id, manifest.permissions);
  impl_->state.disabled.erase(manifest.id);
  std::string failure;
  if (std::expected<void, std::string> saved = impl_->SaveState(); !saved) {
    failure = "its record couldn't be saved: " + saved.error();
    impl_->state = before;
  } else if (std::expected<void, InstallFailure> installed = InstallPackageFolder(package, target); !installed) {
    failure = std::move(installed.error().message);
    if (installed.error().finishes_at_next_start) {
      // The folder's install record governs once the next load has swapped it in.
      impl_->state.installed.insert_or_assign(target.filename().string(), package.digest);
      (void)impl_->SaveState();
    } else {
      impl_->state = before;
      (void)impl_->SaveState();
    }
  }
  if (!failure.empty()) {
    if (was_running) {
      PluginRecord& record = *impl_->plugins[*found];
      record.error = StartPlugin(tasks, *found, options, scripting::DocumentAccess::kEdit);
    }
    return HostError(fmt::format("Could not install {}: {}", manifest.name, failure));
  }

  // Written only now: the install record in the folder is what the files are checked against first, so a crash
  // before the swap leaves the earlier version checking against its own record.
  impl_->state.installed.insert_or_assign(target.filename().string(), package.digest);
  (void)impl_->SaveState();
  size_t index = 0;
  if (found) {
    index = *found;
  } else {
    impl_->plugins.push_back(std::make_unique<PluginRecord>());
    index = impl_->plugins.size() - 1;
  }
  impl_->plugins[index]->enabled = true;
  if (PreparePlugin(index, InstalledCandidate(target))) {
    impl_->plugins[index]->error = StartPlugin(tasks, index, options, scripting::DocumentAccess::kEdit);
  }
  if (const std::optional<std::string>& error = impl_->plugins[index]->error) return HostError(*error);
  return {};
}

}  // namespace plugins
