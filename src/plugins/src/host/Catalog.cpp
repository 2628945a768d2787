// The host's side of the plugin catalog: the URL kept in the plugin manager state, and what the catalog says.
#include "host/HostImpl.h"
#include "plugins/host/PluginHost.h"

namespace plugins {

void PluginHost::SetCatalogUrl(std::string url) {
  if (url != impl_->state.catalog) {
    impl_->state.catalog = std::move(url);
    impl_->catalog.Clear();
    // The new URL is fetched even when it can't be kept for the next start.
    (void)impl_->SaveState();
  }
  RefreshCatalog();
}

void PluginHost::RefreshCatalog() {
  impl_->catalog.Fetch(impl_->state.catalog, impl_->network.fetcher.get());
}

std::string PluginHost::CatalogUrl() const {
  return impl_->state.catalog;
}

int32_t PluginHost::CatalogVerdict(std::string_view plugin_id, std::string_view version,
                                   std::string_view digest) const {
  return static_cast<int32_t>(impl_->catalog.Verdict(plugin_id, version, digest));
}

std::optional<std::string> PluginHost::CatalogError() const {
  return impl_->catalog.Error();
}

std::string PluginHost::CatalogHost() const {
  return impl_->catalog.CatalogHost();
}

}  // namespace plugins
