// The plugins' fetcher, and the delivery of finished requests to the plugins that sent them.
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "detail/StrictJson.h"
#include "host/HostImpl.h"
#include "model/Model.h"
#include "plugins/host/PluginHost.h"
#include "scripting/Engine.h"

namespace plugins {
namespace {

using scripting::DocumentAccess;
using scripting::RunResult;
using scripting::ScriptError;

// What the plugin is told: closed when another model is open, else the failure or the status and headers. The
// body waits in `body` for the plugin to take it.
nlohmann::json DeliveryInput(const PendingFetch& pending, http::FetchResult& result, bool closed,
                             std::vector<uint8_t>& body) {
  nlohmann::json input = {{"id", pending.request_id}};
  if (closed) {
    input["closed"] = true;
  } else if (!result) {
    input["error"] = result.error();
  } else {
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [name, value] : result->headers) headers.push_back({name, value});
    input["status"] = result->status;
    input["headers"] = std::move(headers);
    body = std::move(result->body);
  }
  return input;
}

}  // namespace

void PluginHost::SetFetcher(std::unique_ptr<http::Fetcher> fetcher) {
  // The ids of requests in flight belong to the old fetcher and would name other requests of the new one.
  NetworkRequests& network = impl_->network;
  network.fetches.clear();
  network.results.clear();
  network.bodies.clear();
  network.fetcher = std::move(fetcher);
  // The catalog's request went with the old fetcher, so it asks the new one.
  if (impl_->catalog.Pending()) RefreshCatalog();
}

bool PluginHost::PollRequests(document::TaskHost& tasks, const scripting::RunOptions& options) {
  NetworkRequests& network = impl_->network;
  if (!network.fetcher) return false;
  std::vector<http::CompletedFetch> results = std::exchange(network.results, {});
  for (http::CompletedFetch& finished : network.fetcher->TakeCompleted()) results.push_back(std::move(finished));

  const scripting::RunOptions limited = Impl::PerFrameOptions(options);
  bool delivered = false;
  for (http::CompletedFetch& finished : results) {
    if (impl_->catalog.TakeResponse(finished.id, finished.result)) {
      delivered = true;
      continue;
    }
    const auto found = network.fetches.find(finished.id);
    if (found == network.fetches.end()) continue;
    const PendingFetch pending = found->second;
    const std::optional<size_t> index = impl_->IndexOf(pending.plugin_id);
    if (!index || !impl_->plugins[*index]->IsRunning() || impl_->plugins[*index]->generation != pending.generation) {
      network.fetches.erase(found);
      continue;
    }
    if (!impl_->budget.Admit(fmt::format("{}\n{}", pending.plugin_id, "fetch"))) {
      network.results.push_back(std::move(finished));
      continue;
    }
    PluginRecord& record = *impl_->plugins[*index];
    const std::pair<std::string, uint64_t> body_key{pending.plugin_id, pending.request_id};
    const std::string location = record.entry_path.string();
    RunResult run = RunInPlugin(
        tasks, *index, limited,
        [&](scripting::Engine& engine, scripting::Lease& lease, const scripting::RunOptions& run_options) {
          // From here on the request no longer counts as in flight.
          network.fetches.erase(finished.id);
          const bool closed = lease.task.model.GetSerial() != pending.model_serial;
          std::vector<uint8_t> body;
          const nlohmann::json input = DeliveryInput(pending, finished.result, closed, body);
          if (!closed && finished.result) network.bodies.insert_or_assign(body_key, std::move(body));
          const PluginRequest request{PluginRequest::kFetch, "", detail::DumpCompact(input),
                                      DocumentAccess::kEditCancelToolOnWrite};
          std::string output;
          return engine.RunEntries(lease, run_options, MakeRequestCalls(request, &output, closed), location);
        },
        DocumentAccess::kEditCancelToolOnWrite);
    if (!run && run.error().kind == ScriptError::kDocumentTaskFailed) {
      network.results.push_back(std::move(finished));
      continue;
    }
    // A body lives only while its delivery runs.
    network.bodies.erase(body_key);
    if (!run) ReportProblem(record, run.error().message);
    delivered = true;
  }
  return delivered;
}

}  // namespace plugins
