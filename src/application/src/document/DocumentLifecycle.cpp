// Replacing the open document by a file loaded on a worker, a project in memory or a new model, asking first.
#include "application/document/DocumentLifecycle.h"

#include <spdlog/spdlog.h>

#include <exception>
#include <utility>

#include "application/scenes/SceneSync.h"
#include "detail/LinkedStop.h"
#include "viewport/View.h"

namespace application {
namespace {

document::DocumentError Error(int32_t code, std::string message) {
  return document::DocumentError{code, std::move(message)};
}

// Carries the sizes of the current view over to the view that will replace it.
ViewportSizes SizesOf(const viewport::View& view) {
  return ViewportSizes{view.GetSize(), view.GetFramebufferSize(), view.GetPixelScale()};
}

// Runs on the worker: it touches only what it captured.
LoadResult RunLoad(const std::filesystem::path& path, const std::optional<std::filesystem::path>& substitute,
                   const std::shared_ptr<const std::vector<uint8_t>>& bytes, const DocumentLifecycle::Loader& loader) {
  // Bytes in memory take precedence over the path and skip the loader, and the substitute path is
  // not applied to them.
  if (bytes && !bytes->empty()) return LoadProjectDocument(*bytes);
  LoadResult loaded = loader(path);
  // With a substitute, the content comes from one path but the document carries another. It starts
  // modified because that content was not read from the path it now carries, so the next
  // replacement request is parked until the user answers.
  if (loaded && substitute) {
    loaded->path = *substitute;
    loaded->starts_modified = true;
  }
  return loaded;
}

}  // namespace

DocumentLifecycle::DocumentLifecycle(Loader loader) : loader_(std::move(loader)) {}

// Blocks until a running worker has returned, because Shutdown waits for it.
DocumentLifecycle::~DocumentLifecycle() {
  Shutdown();
}

document::TaskResult DocumentLifecycle::RequestOpen(std::filesystem::path path,
                                                    std::optional<std::filesystem::path> substitute,
                                                    const SessionAvailability& availability,
                                                    const ReplacementContext& context, ReplacementHost& host) {
  return RequestReplacement(OpenReplacement{std::move(path), std::move(substitute), nullptr}, availability, context,
                            host);
}

document::TaskResult DocumentLifecycle::RequestOpenBytes(std::span<const uint8_t> bytes, std::filesystem::path name,
                                                         const SessionAvailability& availability,
                                                         const ReplacementContext& context, ReplacementHost& host) {
  // The caller's bytes may be gone before a parked request is resolved or the worker reads them,
  // so they are copied here. Sharing the copy keeps later copies of the request cheap.
  auto owned = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
  return RequestReplacement(OpenReplacement{std::move(name), std::nullopt, std::move(owned)}, availability, context,
                            host);
}

document::TaskResult DocumentLifecycle::RequestNew(const SessionAvailability& availability,
                                                   const ReplacementContext& context, ReplacementHost& host) {
  return RequestReplacement(NewReplacement{}, availability, context, host);
}

// Success means that the request was accepted, not that the document was replaced. With unsaved
// changes it is only parked and waits for ResolvePendingReplacement; otherwise it is carried out
// at once. Only one request can be parked, and a further one is refused rather than taking its
// place.
document::TaskResult DocumentLifecycle::RequestReplacement(Replacement replacement,
                                                           const SessionAvailability& availability,
                                                           const ReplacementContext& context, ReplacementHost& host) {
  if (parked_) {
    return std::unexpected(
        Error(document::DocumentError::kUnavailable, "Resolve the pending document replacement first"));
  }
  if (auto access = CheckAccess(AccessLevel::kReady, availability); !access) return access;
  const auto& current = *context.document;
  // No open document counts as nothing to lose, so the replacement goes ahead without asking.
  if (current && current->document.IsModified()) {
    host.BeforeReplacement();
    parked_ = std::move(replacement);
    return {};
  }
  return CarryOut(std::move(replacement), context, host);
}

// Answers the question raised by a parked request. Declining needs no access check and drops the
// request; with nothing parked the call succeeds and does nothing.
document::TaskResult DocumentLifecycle::ResolvePendingReplacement(bool proceed, const SessionAvailability& availability,
                                                                  const ReplacementContext& context,
                                                                  ReplacementHost& host) {
  if (!parked_) return {};
  if (!proceed) {
    parked_.reset();
    return {};
  }
  // A refusal here leaves the request parked, so the question can be answered again later.
  if (auto access = CheckAccess(AccessLevel::kReady, availability); !access) return access;
  // The slot is emptied before the work starts, so a failure in CarryOut does not leave a request
  // behind that blocks the next one.
  Replacement replacement = std::move(*parked_);
  parked_.reset();
  return CarryOut(std::move(replacement), context, host);
}

// A new document is finished when this returns, while an open request has only started its worker
// and is completed by FinishLoad.
document::TaskResult DocumentLifecycle::CarryOut(Replacement replacement, const ReplacementContext& context,
                                                 ReplacementHost& host) {
  if (std::holds_alternative<NewReplacement>(replacement)) return CreateNewDocument(context, host);
  return StartLoad(std::get<OpenReplacement>(replacement), host);
}

document::TaskResult DocumentLifecycle::StartLoad(const OpenReplacement& request, ReplacementHost& host) {
  load_state_ = LoadState::kFailed;
  if (running_.valid()) {
    return std::unexpected(Error(document::DocumentError::kUnavailable, "A load is already in progress"));
  }
  loading_path_ = request.path;
  // A stop request cannot be withdrawn from a stop source, so each load gets its own.
  load_stop_ = std::stop_source();
  try {
    // The worker gets copies of the request, the loader and the stop token, so it never reads
    // members that the owning thread may change meanwhile.
    running_ = std::async(std::launch::async, [request, loader = loader_, stop = load_stop_.get_token()] {
      return detail::RunUnderLinkedStop(
          stop, [&] { return RunLoad(request.path, request.substitute, request.bytes, loader); });
    });
  } catch (const std::exception& error) {
    loading_path_.clear();
    return std::unexpected(
        Error(document::DocumentError::kUnavailable, std::string("Could not start loading: ") + error.what()));
  }
  // The host is told only once the worker has started, so a failed launch leaves its input and
  // requests alone.
  host.BeforeReplacement();
  host.DropQueuedPluginInput();
  host.ClearComponentRequest();
  load_state_ = LoadState::kLoading;
  return {};
}

// Meant to be polled. An empty optional means there is no result to take, either because no load
// exists or because it is still running. A finished load is reported once, since taking it clears
// the future.
std::optional<std::expected<void, std::string>> DocumentLifecycle::FinishLoad(const ReplacementContext& context,
                                                                              ReplacementHost& host) {
  // Copied because the member is cleared below, before the log line needs it.
  const std::filesystem::path loading_path = loading_path_;
  // A zero wait only asks for the state, so polling never blocks the caller.
  if (!running_.valid() || running_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    return std::nullopt;
  }
  LoadResult loaded = std::unexpected(std::string());
  try {
    // An exception thrown on the worker is rethrown by get() and turned into an ordinary load
    // error.
    loaded = running_.get();
  } catch (const std::exception& error) {
    loaded = std::unexpected(std::string(error.what()));
  }
  running_ = {};
  loading_path_.clear();
  // Set ahead of the remaining steps so that every early return and exception below leaves the
  // state failed; only a completed install changes it to loaded.
  load_state_ = LoadState::kFailed;
  if (!loaded) return std::unexpected("Could not load the model: " + loaded.error());
  try {
    // The sizes are read now and not when the load started, so a window resized in the meantime
    // gets the right view.
    auto ready = BuildReadyDocument(std::move(*loaded), SizesOf(*context.view), context.visible);
    if (!ready) return std::unexpected(std::move(ready.error()));
    if (auto installed = Install(std::move(*ready), context, host); !installed) return installed;
    load_state_ = LoadState::kLoaded;
    // A project loaded from memory has no path of its own, so the log falls back to the name given
    // with the request.
    const auto& path = (*context.document)->document.GetPath();
    spdlog::info("Loaded model '{}'.", (path.empty() ? loading_path : path).string());
  } catch (const std::exception& error) {
    return std::unexpected(std::string("Could not load the model: ") + error.what());
  }
  return std::expected<void, std::string>();
}

document::TaskResult DocumentLifecycle::CreateNewDocument(const ReplacementContext& context, ReplacementHost& host) {
  // Units from the provider are remembered for later documents too. If it gives none or invalid
  // ones, the last valid settings stay in use.
  if (units_provider_) {
    if (auto units = units_provider_(); units && units->IsValid()) new_units_ = *units;
  }
  auto ready = BuildNewDocument(SizesOf(*context.view), context.visible, new_units_);
  if (!ready) return std::unexpected(Error(document::DocumentError::kFailed, std::move(ready.error())));
  host.ClearComponentRequest();
  if (auto installed = Install(std::move(*ready), context, host); !installed) {
    return std::unexpected(Error(document::DocumentError::kSyncFailed, std::move(installed.error())));
  }
  spdlog::info("Created a new document.");
  return {};
}

// Presenting the scene is the step that can be refused, so it comes first, while the old document
// and view are still in place. Once it succeeds, the host hooks and both swaps follow with no
// further error return.
std::expected<void, std::string> DocumentLifecycle::Install(ReadyDocument ready, const ReplacementContext& context,
                                                            ReplacementHost& host) {
  // Clears the flag on every way out, including the early return and an exception.
  struct FlagGuard {
    bool* flag;
    ~FlagGuard() { *flag = false; }
  } guard{context.synchronising};
  *context.synchronising = true;
  if (auto presented = context.scene_sync->Present(std::move(ready.scene)); !presented) {
    return std::unexpected("Could not render the model: " + presented.error());
  }
  host.BeforeReplacement();
  host.DropQueuedPluginInput();
  *context.document = std::move(ready.state);
  *context.view = std::move(*ready.view);
  // Called after both swaps so that the host resets against the new document and view, whereas the
  // two calls above still see the old ones.
  host.ResetForNewDocument();
  // Warnings belong to the open document, so those of the previous one go before the new ones are
  // added.
  warnings_.clear();
  AddImportWarnings(std::move(ready.warnings), "SketchUp");
  return {};
}

// Affects only documents created later. Invalid units are refused and the earlier settings kept.
document::TaskResult DocumentLifecycle::SetNewDocumentUnits(const units::UnitSettings& units) {
  if (!units.IsValid()) return std::unexpected(Error(document::DocumentError::kFailed, "Invalid unit settings"));
  new_units_ = units;
  return {};
}

// Appends without clearing, so repeated imports into the same document collect their warnings.
void DocumentLifecycle::AddImportWarnings(std::vector<std::string> warnings, std::string_view format_label) {
  for (auto& warning : warnings) {
    spdlog::warn("{} import warning: {}", format_label, warning);
    warnings_.push_back(std::move(warning));
  }
}

// Can be called again, as the destructor does, because a cleared future is no longer valid. The
// stop is requested before the wait so that a load which heeds it can end early.
void DocumentLifecycle::Shutdown() {
  parked_.reset();
  load_stop_.request_stop();
  if (running_.valid()) {
    try {
      running_.wait();
      (void)running_.get();
    } catch (...) {
      // The load is abandoned; whatever it threw goes with it.
    }
    running_ = {};
  }
  loading_path_.clear();
}

}  // namespace application
