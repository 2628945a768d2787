// The host's construction and the small operations through which the rest of the program reads and sets its state.
#include "plugins/host/PluginHost.h"

#include <fmt/format.h>

#include <algorithm>

#include "host/HostImpl.h"
#include "scripting/Engine.h"

namespace plugins {

// Returns null for an unknown id. The records are held by unique_ptr, so the pointer stays good
// when the list grows, but not once the record itself is removed.
PluginRecord* PluginHost::Impl::Find(std::string_view plugin_id) const {
  const auto found =
      std::ranges::find_if(plugins, [&](const auto& record) { return record->manifest.id == plugin_id; });
  return found == plugins.end() ? nullptr : found->get();
}

// The index is the position in the list at this moment; removing or reordering plugins makes it
// stale, so look it up again rather than keep it.
std::optional<size_t> PluginHost::Impl::IndexOf(std::string_view plugin_id) const {
  const auto found =
      std::ranges::find_if(plugins, [&](const auto& record) { return record->manifest.id == plugin_id; });
  if (found == plugins.end()) return std::nullopt;
  return static_cast<size_t>(found - plugins.begin());
}

std::expected<void, std::string> PluginHost::Impl::SaveState() const {
  return extensions::WriteExtensionsFile(extensions_file, state);
}

// The caller's limit can shorten a call but not stretch it: one below kCallTimeLimitMs stays,
// while a longer or missing one becomes kCallTimeLimitMs. RunTimers and NotifyChanges use this for
// each plugin they call.
scripting::RunOptions PluginHost::Impl::PerFrameOptions(const scripting::RunOptions& options) {
  scripting::RunOptions limited = options;
  const std::chrono::milliseconds cap(kCallTimeLimitMs);
  limited.time_limit = options.time_limit ? std::min(*options.time_limit, cap) : cap;
  return limited;
}

PluginHost::PluginHost(scripting::Runtime* runtime, std::filesystem::path settings_dir,
                       std::filesystem::path extensions_file, std::filesystem::path data_dir)
    : impl_(std::make_unique<Impl>()) {
  impl_->runtime = runtime;
  impl_->settings_dir = std::move(settings_dir);
  impl_->extensions_file = std::move(extensions_file);
  impl_->data_dir = std::move(data_dir);
  // Without a path the state keeps its defaults. Problems found while reading land in the
  // messages, so they wait there for the first TakeMessages.
  if (!impl_->extensions_file.empty()) {
    impl_->state = extensions::ReadExtensionsFile(impl_->extensions_file, impl_->messages);
  }
}

PluginHost::~PluginHost() {
  // Every plugin's engine goes here: one collection for all of them.
  const scripting::EngineTeardownBatch batch;
  // Reset by hand so the engines go while the batch is still alive. Left to the member's own
  // destruction, they would go only after the batch had ended.
  impl_.reset();
}

std::vector<PluginStatus> PluginHost::Statuses() const {
  std::vector<PluginStatus> statuses;
  statuses.reserve(impl_->plugins.size());
  for (const auto& record : impl_->plugins) {
    PluginStatus& status = statuses.emplace_back(record->Status());
    // A verdict needs a digest to look up, so a plugin without one keeps the verdict its record
    // gave.
    if (!status.package_digest.empty()) {
      status.catalog_verdict = CatalogVerdict(status.manifest.id, status.manifest.version, status.package_digest);
    }
  }
  return statuses;
}

// Unlike Statuses, this doesn't look up catalog verdicts, so code that needs them has to call
// Statuses.
void PluginHost::ForEachStatus(const std::function<void(const PluginStatus&)>& visit) const {
  for (const auto& record : impl_->plugins) visit(record->Status());
}

std::optional<std::string> PluginHost::PinnedDigest(std::string_view plugin_id, std::string_view version) const {
  return extensions::FindPin(impl_->state, plugin_id, version);
}

void PluginHost::SetReloadOnChange(bool reload) {
  // An unchanged value doesn't write the file again. When a write does fail, the setting still
  // applies to this run and the failure isn't reported.
  if (impl_->state.reload_on_change == reload) return;
  impl_->state.reload_on_change = reload;
  (void)impl_->SaveState();
}

bool PluginHost::ReloadOnChange() const {
  return impl_->state.reload_on_change;
}

void PluginHost::SetFrameBudget(std::optional<int64_t> milliseconds) {
  impl_->budget.SetLimit(milliseconds);
}

void PluginHost::StartFrame() {
  impl_->budget.StartFrame();
}

void PluginHost::SetViewportState(ViewportState viewport) {
  // Only stored here; plugins hear of a change of view when NotifyChanges next captures the state.
  impl_->viewport = std::move(viewport);
}

void PluginHost::SetSelectedItems(std::vector<SelectedItem> items) {
  impl_->selected_items = std::move(items);
}

void PluginHost::SetLocale(std::string locale) {
  impl_->locale = std::move(locale);
}

void PluginHost::SetNumberFormat(NumberFormat format) {
  impl_->number_format = std::move(format);
}

void PluginHost::SetClock(std::function<int64_t()> nanoseconds) {
  // RunTimers and NanosecondsUntilTimer compare this clock directly with the stored due times, so
  // both must count nanoseconds from the same origin.
  impl_->clock = std::move(nanoseconds);
}

std::vector<std::string> PluginHost::TakeMessages() {
  // Hands over the messages and leaves an empty list, so each is delivered once.
  return std::exchange(impl_->messages, {});
}

bool PluginHost::HasMessages() const {
  return !impl_->messages.empty();
}

std::optional<ToolRequest> PluginHost::TakeToolRequest() {
  // There is room for one request, and taking it empties the slot.
  return std::exchange(impl_->tool_request, std::nullopt);
}

std::optional<CameraRequest> PluginHost::TakeCameraRequest() {
  return std::exchange(impl_->camera_request, std::nullopt);
}

std::optional<PluginFileDialog> PluginHost::TakeFileDialogRequest() {
  // Takes requests in the order they were queued and discards those whose plugin is gone, stopped
  // or started anew: one from generation 3 is dropped when the plugin is now at generation 4.
  while (!impl_->dialog_requests.empty()) {
    PluginFileDialog dialog = std::move(impl_->dialog_requests.front());
    impl_->dialog_requests.pop_front();
    const PluginRecord* record = impl_->Find(dialog.plugin_id);
    if (record != nullptr && record->IsRunning() && record->generation == dialog.generation) return dialog;
  }
  return std::nullopt;
}

// Makes the same check for a current start as TakeFileDialogRequest and adds the permission, which
// can change after the request was taken.
bool PluginHost::MayUseFileDialogs(const PluginFileDialog& dialog) const {
  const PluginRecord* record = impl_->Find(dialog.plugin_id);
  return record != nullptr && record->IsRunning() && record->generation == dialog.generation &&
         record->granted.files_dialog;
}

uint64_t PluginHost::DrawingRevision(std::string_view plugin_id) const {
  const PluginRecord* record = impl_->Find(plugin_id);
  // The generation fills the upper half, so a restart changes the number even at an equal image
  // revision: generation 2 with revision 5 gives 8589934597. An unknown plugin gives 0.
  return record == nullptr ? 0 : (record->generation << 32) + record->runtime.image_revision;
}

// The caller shares ownership, so the bitmap stays usable even if the plugin drops it meanwhile.
// An unknown plugin and an unknown image both give null.
std::shared_ptr<const image::ImageBitmap> PluginHost::FindImage(std::string_view plugin_id,
                                                                std::string_view image_id) const {
  const PluginRecord* record = impl_->Find(plugin_id);
  if (record == nullptr) return nullptr;
  const auto found = record->runtime.images.find(image_id);
  return found == record->runtime.images.end() ? nullptr : found->second;
}

// Stamps work with the start that asked for it, for IsCurrent to compare later. A plugin that is
// unknown or not running is stamped with generation 0.
PluginOrigin PluginHost::MakeOrigin(std::string_view plugin_id, uint64_t serial) const {
  const PluginRecord* record = impl_->Find(plugin_id);
  return {std::string(plugin_id), record != nullptr && record->IsRunning() ? record->generation : 0, serial};
}

bool PluginHost::IsCurrent(const PluginOrigin& origin, uint64_t serial) const {
  const PluginRecord* record = impl_->Find(origin.plugin_id);
  // All of it must still hold: the same serial, a running plugin and the same start. An origin
  // from generation 3 fails once the plugin has restarted as generation 4, even with an equal
  // serial.
  return origin.serial == serial && record != nullptr && record->IsRunning() && record->generation == origin.generation;
}

void PluginHost::ReportProblem(const PluginRecord& record, std::string_view message) {
  // Queued under the plugin's display name, not its id, until TakeMessages collects it.
  impl_->messages.push_back(fmt::format("{}: {}", record.manifest.name, message));
}

}  // namespace plugins
