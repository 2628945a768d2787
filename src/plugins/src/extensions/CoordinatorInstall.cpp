// Installing from the interface: the chosen package is read and held, the confirmation shows what it is and asks
// for, and an accepted package is installed by the host on the next Update.
#include <algorithm>

#include "application/session/DocumentSession.h"
#include "plugins/extensions/PluginCoordinator.h"
#include "plugins/host/PluginHost.h"
#include "plugins/host/PluginPermissions.h"

namespace extensions {

// Holds a package for the prompt and installs nothing yet. A package that cannot be read is
// reported and leaves an earlier candidate as it was; one that takes a built-in plugin's id clears
// it.
void PluginCoordinator::PrepareInstall(const std::filesystem::path& path) {
  // The built-in check below reads presentations_, so the list has to be current first.
  RefreshPresentations();
  std::expected<plugins::PluginPackage, std::string> package = plugins::ReadPluginPackage(path);
  if (!package) {
    session_.ReportError("Could not install the plugin: " + package.error());
    return;
  }
  for (const PluginPresentation& presentation : presentations_) {
    if (presentation.id == package->manifest.id && presentation.built_in) {
      install_candidate_.reset();
      session_.ReportError(presentation.name + " is built into Quarvel and can't be replaced.");
      return;
    }
  }
  install_candidate_ = std::move(*package);
}

std::optional<InstallPrompt> PluginCoordinator::GetInstallPrompt() const {
  if (!install_candidate_) return std::nullopt;
  const plugins::PluginManifest& manifest = install_candidate_->manifest;
  InstallPrompt prompt{
      .name = manifest.name,
      .version = manifest.version,
      .author = manifest.author,
      .description = manifest.description,
      .permissions = plugins::DescribePluginPermissions(manifest.permissions),
      .digest = install_candidate_->digest,
      .catalog_verdict = host_.CatalogVerdict(manifest.id, manifest.version, install_candidate_->digest)};
  if (const auto installed = std::ranges::find(presentations_, manifest.id, &PluginPresentation::id);
      installed != presentations_.end()) {
    prompt.installed_version = installed->version;
  }
  const std::optional<std::string> pinned = host_.PinnedDigest(manifest.id, manifest.version);
  // Set only when a digest is pinned for this same id and version and the held package has another
  // one. A version without a pin leaves it false.
  prompt.digest_changed = pinned && *pinned != install_candidate_->digest;
  return prompt;
}

scripting::RunResult PluginCoordinator::ConfirmInstall(bool accept, const scripting::RunOptions& options) {
  // The candidate is taken out before anything else, so accepting and declining both end the
  // prompt, and a second confirmation finds nothing to install. Without a candidate or without
  // consent the host is not called.
  std::optional<plugins::PluginPackage> candidate = std::exchange(install_candidate_, std::nullopt);
  if (!candidate || !accept) return {};
  return host_.Install(session_, *candidate, plugins_folder_, options);
}

}  // namespace extensions
