// The plugins' drawings over the viewport, read once a frame, and the deletion of the items they offered.
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "host/HostImpl.h"
#include "plugins/host/PluginHost.h"
#include "plugins/plugincontract/OverlayDrawing.h"

namespace plugins {
namespace {

using scripting::DocumentAccess;
using scripting::RunResult;
using scripting::ScriptError;

// Exactly 8 MiB still passes; the shift by 20 in the message turns the bytes back into 8.
constexpr size_t kMaxDrawingBytes = 8 * 1024 * 1024;
constexpr std::string_view kOverlaysOff = "\nIts overlays are off until it is turned off and on again or reloads";

// The texts of the providers the prelude removed after they failed; anything else in the drawing is ignored here.
std::vector<std::string> CollectedErrors(std::string_view text) {
  // With exceptions off, malformed JSON parses to a discarded value, which is not an object, so it
  // gives an empty list.
  std::vector<std::string> errors;
  const nlohmann::json drawing = nlohmann::json::parse(text, nullptr, false);
  if (!drawing.is_object()) return errors;
  const auto found = drawing.find("errors");
  if (found == drawing.end() || !found->is_array()) return errors;
  for (const nlohmann::json& error : *found) {
    if (error.is_string()) errors.push_back(error.get<std::string>());
  }
  return errors;
}

}  // namespace

// Plugins are visited in an order that rotates by frame, but each drawing goes into the slot of
// its plugin's index, so the returned order stays that of the host and overlays don't swap places
// between frames.
std::vector<plugincontract::PluginViewportEntry> PluginHost::DrawOverlays(document::TaskHost& tasks,
                                                                          const scripting::RunOptions& options) {
  const scripting::RunOptions limited = Impl::PerFrameOptions(options);
  const size_t count = impl_->plugins.size();
  std::vector<std::optional<plugincontract::PluginViewportEntry>> slots(count);
  for (size_t k = 0; k < count; ++k) {
    // The starting plugin moves on by one each frame, which spreads the budget. With 3 plugins,
    // frame 4 visits 1, 2, 0. With no plugins the loop body never runs, so there is no division by
    // zero.
    const size_t index = (k + static_cast<size_t>(impl_->budget.Frame())) % count;
    PluginRecord& record = *impl_->plugins[index];
    if (!record.IsRunning() || !record.runtime.viewport_hooks || record.viewport_off) continue;
    if (!impl_->budget.Admit(fmt::format("{}\n{}", record.manifest.id, "viewport"))) {
      // A plugin turned away by the budget keeps showing its last drawing instead of flickering;
      // if it has none yet, the slot stays empty.
      slots[index] = record.runtime.cached_drawing;
      continue;
    }
    std::string output;
    const RunResult run =
        RunAction(tasks, index, {PluginRequest::kViewport, "", "", DocumentAccess::kRead}, limited, output);
    // The run may have restarted the plugin: its record's runtime is a new one.
    PluginRuntime& runtime = record.runtime;
    if (!run) {
      // A failed document task abandons the whole pass, including drawings already collected, and
      // is not reported as the plugin's problem.
      if (run.error().kind == ScriptError::kDocumentTaskFailed) return {};
      std::string message = run.error().message;
      // Running out of time or being cancelled turns the overlays off, so the same cost doesn't
      // return every frame. Other script errors are reported and the plugin is asked again next
      // frame.
      if (run.error().kind == ScriptError::kTimeLimit || run.error().kind == ScriptError::kCanceled) {
        record.viewport_off = true;
        message += kOverlaysOff;
      }
      ReportProblem(record, message);
      continue;
    }
    // Checked before any parsing, so an oversized text costs no parse time.
    if (output.size() > kMaxDrawingBytes) {
      record.viewport_off = true;
      ReportProblem(record, fmt::format("its overlays drew more than {} MiB{}", kMaxDrawingBytes >> 20, kOverlaysOff));
      continue;
    }
    // Unchanged text reuses the parsed drawing through its shared pointer. It also skips the error
    // list, so errors in a repeated text are not reported again.
    if (runtime.cached_drawing && runtime.cached_drawing_text == output) {
      slots[index] = runtime.cached_drawing;
      continue;
    }
    // Parsing happens after the plugin's run has returned, so its time is measured and charged to
    // the frame here.
    const int64_t began = impl_->clock();
    for (const std::string& error : CollectedErrors(output)) ReportProblem(record, error);
    std::expected<plugincontract::PluginViewport, std::string> drawing = plugincontract::ParseOverlayDrawing(output);
    if (drawing) {
      runtime.cached_drawing = plugincontract::PluginViewportEntry{
          record.manifest.id, record.generation,
          std::make_shared<const plugincontract::PluginViewport>(std::move(*drawing))};
      // Moved only now, after the error scan and the parser have read the text.
      runtime.cached_drawing_text = std::move(output);
      slots[index] = runtime.cached_drawing;
    } else {
      // An older cached drawing may remain, but the check at the top of the loop skips this plugin
      // from the next frame on.
      record.viewport_off = true;
      ReportProblem(record, fmt::format("its overlays drew something malformed: {}{}", drawing.error(), kOverlaysOff));
    }
    impl_->budget.Spend(impl_->clock() - began);
  }
  std::vector<plugincontract::PluginViewportEntry> drawings;
  for (std::optional<plugincontract::PluginViewportEntry>& slot : slots) {
    if (slot) drawings.push_back(std::move(*slot));
  }
  return drawings;
}

// Returns nullopt on success. The generation is the one carried by the drawing entry, so ids
// offered by an earlier start are refused rather than applied to a restarted plugin.
std::optional<ScriptError> PluginHost::DeleteItems(document::TaskHost& tasks, std::string_view plugin_id,
                                                   uint64_t generation, std::span<const std::string> item_ids,
                                                   const scripting::RunOptions& options) {
  const std::optional<size_t> index = impl_->IndexOf(plugin_id);
  if (!index || !impl_->plugins[*index]->IsRunning()) {
    return HostError(fmt::format("No plugin '{}' is running", plugin_id)).error();
  }
  const PluginRecord& record = *impl_->plugins[*index];
  if (record.generation != generation) {
    return HostError(fmt::format("{} restarted, so its items were left alone", record.manifest.name)).error();
  }
  // Ids that are not valid UTF-8 get replacement characters when dumped; the default handler would
  // throw.
  const nlohmann::json ids(std::vector<std::string>(item_ids.begin(), item_ids.end()));
  std::string output;
  const RunResult run =
      RunAction(tasks, *index,
                {PluginRequest::kDeleteItems, "", ids.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                 DocumentAccess::kEdit},
                options, output);
  if (run) return std::nullopt;
  // Unlike in DrawOverlays, a failed document task is reported here too, and the caller also gets
  // the error.
  ReportProblem(*impl_->plugins[*index], run.error().message);
  return run.error();
}

}  // namespace plugins
