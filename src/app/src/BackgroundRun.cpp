// Running the --run-script file without a window, on the model named on the command line or an empty one.
#include "app/BackgroundRun.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <exception>
#include <expected>
#include <string>

#include "application/document/Document.h"
#include "application/document/DocumentBuilding.h"
#include "model/ModelBuilder.h"
#include "platform/ShutdownSignals.h"
#include "scripting/Runtime.h"

namespace app {
namespace {

std::expected<model::Model, std::string> LoadModel(const std::filesystem::path& path) {
  if (path.empty()) {
    // An empty model in metres.
    auto built = model::ModelBuilder(4).Build();
    if (!built) return std::unexpected(built.error().message);
    return std::move(*built);
  }
  // Projects and SKP files open as they do in the window.
  auto loaded = application::LoadDocumentFile(path);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  for (const std::string& warning : loaded->warnings) spdlog::warn("{}", warning);
  return std::move(loaded->model);
}

std::expected<void, std::string> RunScript(const AppOptions& options) {
  auto model = LoadModel(options.model_path);
  if (!model) return std::unexpected(std::move(model.error()));
  document::Document document(std::move(*model), options.model_path);
  auto runtime = scripting::Runtime::Create();
  if (!runtime) return std::unexpected(std::move(runtime.error().message));
  // A shutdown signal stops the script as Esc does in the window.
  const scripting::RunOptions run_options{.time_limit = options.script_timeout,
                                          .memory_limit = scripting::kProgramMemoryLimit,
                                          .model_growth_limit = scripting::kProgramModelGrowthLimit,
                                          .presentation_share = scripting::kProgramPresentationShare,
                                          .interrupt_poll = [] { return platform::ShutdownSignal() != 0; }};
  const scripting::RunResult result = (*runtime)->RunFile(document, options.script_path, run_options);
  if (!result) return std::unexpected(result.error().message);
  return {};
}

}  // namespace

int RunBackground(const AppOptions& options) {
  try {
    std::shared_ptr<spdlog::logger> logger = spdlog::get("background");
    if (logger == nullptr) logger = spdlog::stderr_color_mt("background");
    // The library's own pattern and info level, whatever an earlier logger of the process left behind.
    logger->set_pattern("%+");
    logger->set_level(spdlog::level::info);
    spdlog::set_default_logger(logger);
    const auto outcome = RunScript(options);
    if (outcome) return 0;
    spdlog::error("{}", outcome.error());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Background execution failed: %s\n", error.what());
    return 1;
  }
}

}  // namespace app
