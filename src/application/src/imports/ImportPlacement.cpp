// Following an import from its background read to placing its component with the Paste tool.
#include "application/imports/ImportPlacement.h"

#include <chrono>
#include <exception>
#include <memory>
#include <utility>

#include "application/session/EditHost.h"
#include "detail/LinkedStop.h"
#include "model/Model.h"

namespace application {

// Runs one import at a time on its own thread and follows it until its component is being placed.
// Begin starts the reader and notes the target context and model; TakeResult polls for the outcome
// and discards it if the user has moved on. Place hands a good result to the edit host, and
// FinishPlacing gives back the warnings it kept. Reset ends everything, waiting for the thread if
// one is running.
document::TaskResult ImportPlacement::Begin(const std::filesystem::path& path, const ImportOptions& options,
                                            const model::Model& model, const model::InstancePath& target) {
  std::vector<std::string> names;
  // The names are copied here, on the calling thread, so the worker gets its own list and is not
  // handed the model.
  for (const model::ComponentDefinition& definition : model.GetDefinitions()) names.push_back(definition.GetName());
  if (job_.valid()) {
    return std::unexpected(document::DocumentError{document::DocumentError::kFailed, "A load is already in progress"});
  }
  path_ = path;
  // A stop source cannot be rearmed once stop was requested, so every import gets a fresh one.
  stop_ = std::stop_source();
  try {
    std::promise<ImportResult> promise;
    // The future has to be taken before the promise is moved into the thread.
    std::future<ImportResult> job = promise.get_future();
    // The notice follows the result, so that whoever it wakes finds the result ready.
    thread_ = std::thread([reader = reader_, notice = notice_, promise = std::move(promise), path, options,
                           names = std::move(names), stop = stop_.get_token()]() mutable {
      try {
        promise.set_value(
            detail::RunUnderLinkedStop(stop, [&] { return reader(path, std::move(names), options, std::move(stop)); }));
      } catch (...) {
        // Passes whatever the reader threw to the future, where job_.get() rethrows it; an
        // exception leaving the thread function would end the program.
        promise.set_exception(std::current_exception());
      }
      if (notice) notice();
    });
    // Set only once the thread has started, so a failed start leaves job_ invalid and a later
    // Begin is not refused.
    job_ = std::move(job);
  } catch (const std::exception& error) {
    path_.clear();
    return std::unexpected(document::DocumentError{document::DocumentError::kFailed,
                                                   std::string("Could not start loading: ") + error.what()});
  }
  target_ = target;
  model_serial_ = model.GetSerial();
  cancelled_ = false;
  return {};
}

// Never waits for the reader: an unfinished job gives nullopt. A finished one is always cleared,
// even when its result is dropped and nullopt is returned again.
std::optional<ImportResult> ImportPlacement::TakeResult(const model::Model* model, const model::InstancePath* active) {
  if (!job_.valid() || job_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
  ImportResult result = [this]() -> ImportResult {
    try {
      return job_.get();
    } catch (const std::exception& error) {
      return std::unexpected(std::string(error.what()));
    }
  }();
  job_ = {};
  // The join also waits for the notice call, which runs after the result is set.
  if (thread_.joinable()) thread_.join();
  path_.clear();
  const std::optional<model::InstancePath> target = std::exchange(target_, std::nullopt);
  // The result counts only if the same model is open and the user is still in the context where
  // the import began.
  const bool wanted = model != nullptr && active != nullptr && !cancelled_ && target &&
                      model->GetSerial() == model_serial_ && *active == *target;
  if (!wanted) return std::nullopt;
  return result;
}

std::expected<void, std::string> ImportPlacement::Place(const ImportResult& result, EditHost& host) {
  if (!result) return std::unexpected("Could not import the model: " + result.error());
  auto started = host.StartPlacement(
      std::make_shared<const model::EntitySnapshot>(result->snapshot),
      PlacementRequest{result->anchor, "Import " + result->source_label,
                       "Click to place imported component. Esc cancels; Shift or arrows lock inference.",
                       model::PasteUse::kLast});
  if (!started) return std::unexpected(std::move(started.error().message));
  // Warnings and label are stored only after the host accepted the placement, so a refused start
  // leaves no placing state behind.
  warnings_ = result->warnings;
  source_label_ = result->source_label;
  placing_ = true;
  return {};
}

std::vector<std::string> ImportPlacement::FinishPlacing() {
  placing_ = false;
  return std::exchange(warnings_, {});
}

void ImportPlacement::Reset() {
  // Stop is requested before waiting, which lets a reader that watches its token end early; one
  // that does not is waited for in full.
  stop_.request_stop();
  if (job_.valid()) {
    try {
      job_.wait();
      (void)job_.get();
    } catch (...) {
      // The import is abandoned; whatever it threw goes with it.
    }
    job_ = {};
  }
  if (thread_.joinable()) thread_.join();
  path_.clear();
  target_.reset();
  placing_ = false;
  warnings_.clear();
}

}  // namespace application
