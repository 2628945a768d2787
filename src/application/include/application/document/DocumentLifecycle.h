// Replacing the open document: by a file read on a worker thread, by a project held in memory, or by a new empty
// document. Unsaved work is never thrown away unasked, and a failure at any step leaves the open document as it was.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "application/camera/ViewportFraming.h"
#include "application/document/DocumentBuilding.h"
#include "application/document/DocumentError.h"
#include "application/session/SessionAvailability.h"
#include "foundation/units/UnitSettings.h"

namespace viewport {
class View;
}

namespace application {

class SceneSync;

enum class LoadState : uint32_t {
  kNone = 0,
  kLoading = 1,
  kLoaded = 2,
  // The last load did not start, failed, or its document was not built or installed.
  kFailed = 3,
};

// What the session hands the lifecycle for building and installing a document.
struct ReplacementContext {
  std::unique_ptr<OpenDocumentState>* document = nullptr;
  viewport::View* view = nullptr;
  SceneSync* scene_sync = nullptr;
  // Set while a document is installed, so the session reports itself busy.
  bool* synchronising = nullptr;
  ViewportRect visible;
};

// What the session does around a replacement.
class ReplacementHost {
 public:
  virtual ~ReplacementHost() = default;
  // Ends the active tool gesture.
  virtual void BeforeReplacement() = 0;
  // Drops the make-component proposal.
  virtual void ClearComponentRequest() = 0;
  virtual void DropQueuedPluginInput() = 0;
  // Resets the session's per-document state after the swap.
  virtual void ResetForNewDocument() = 0;
};

class DocumentLifecycle {
 public:
  using Loader = std::function<LoadResult(const std::filesystem::path&)>;
  using UnitsProvider = std::function<std::optional<units::UnitSettings>()>;

  explicit DocumentLifecycle(Loader loader);
  DocumentLifecycle(const DocumentLifecycle&) = delete;
  DocumentLifecycle& operator=(const DocumentLifecycle&) = delete;
  // Waits for a running load.
  ~DocumentLifecycle();

  // A recovery file opened with a substitute path takes that path and starts modified.
  document::TaskResult RequestOpen(std::filesystem::path path, std::optional<std::filesystem::path> substitute,
                                   const SessionAvailability& availability, const ReplacementContext& context,
                                   ReplacementHost& host);
  // The request keeps its own copy of the bytes for the worker; `name` names the load in messages.
  document::TaskResult RequestOpenBytes(std::span<const uint8_t> bytes, std::filesystem::path name,
                                        const SessionAvailability& availability, const ReplacementContext& context,
                                        ReplacementHost& host);
  document::TaskResult RequestNew(const SessionAvailability& availability, const ReplacementContext& context,
                                  ReplacementHost& host);
  // Carries out (proceed) or drops the request parked behind unsaved changes; nothing parked succeeds at once.
  document::TaskResult ResolvePendingReplacement(bool proceed, const SessionAvailability& availability,
                                                 const ReplacementContext& context, ReplacementHost& host);
  bool HasPendingReplacement() const { return parked_.has_value(); }

  // Polled every frame without waiting: nothing while no load finished, else how the finished load ended.
  std::optional<std::expected<void, std::string>> FinishLoad(const ReplacementContext& context, ReplacementHost& host);
  bool IsLoading() const { return running_.valid(); }
  // Asks a running load to stop (Esc): its conversion ends early and the open document stays.
  void CancelLoad() { load_stop_.request_stop(); }
  const std::filesystem::path& GetLoadingPath() const { return loading_path_; }
  LoadState GetLoadState() const { return load_state_; }

  const units::UnitSettings& GetNewDocumentUnits() const { return new_units_; }
  // Code 5 "Invalid unit settings" for units that do not validate.
  document::TaskResult SetNewDocumentUnits(const units::UnitSettings& units);
  void SetNewDocumentUnitsProvider(UnitsProvider provider) { units_provider_ = std::move(provider); }

  const std::vector<std::string>& GetWarnings() const { return warnings_; }
  // Logs each warning under the label of the file's format and keeps it until the next document is installed.
  void AddImportWarnings(std::vector<std::string> warnings, std::string_view format_label);

  // Drops a parked request, stops a running load and waits for it, discarding it.
  void Shutdown();

 private:
  struct OpenReplacement {
    std::filesystem::path path;
    std::optional<std::filesystem::path> substitute;
    // A project held in memory, read instead of the path; owned by the request so the worker never outlives it.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
  };
  struct NewReplacement {};
  using Replacement = std::variant<OpenReplacement, NewReplacement>;

  document::TaskResult RequestReplacement(Replacement replacement, const SessionAvailability& availability,
                                          const ReplacementContext& context, ReplacementHost& host);
  document::TaskResult CarryOut(Replacement replacement, const ReplacementContext& context, ReplacementHost& host);
  document::TaskResult StartLoad(const OpenReplacement& request, ReplacementHost& host);
  document::TaskResult CreateNewDocument(const ReplacementContext& context, ReplacementHost& host);
  std::expected<void, std::string> Install(ReadyDocument ready, const ReplacementContext& context,
                                           ReplacementHost& host);

  Loader loader_;
  std::future<LoadResult> running_;
  std::stop_source load_stop_;
  std::filesystem::path loading_path_;
  std::optional<Replacement> parked_;
  LoadState load_state_ = LoadState::kNone;
  units::UnitSettings new_units_;
  UnitsProvider units_provider_;
  std::vector<std::string> warnings_;
};

}  // namespace application
