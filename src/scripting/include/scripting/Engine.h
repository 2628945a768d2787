// One JavaScript global with the prelude's namespace, its modules, jobs and limits. Engines share their thread's
// JavaScript context, so an engine is used only on the thread that made it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scripting/Lease.h"
#include "scripting/RunOptions.h"
#include "scripting/ScriptError.h"

namespace scripting {

struct EngineExtension;
struct EngineEntry;
namespace detail {
struct EngineState;
}

// Answers the text of a module file, or none for a file it will not serve.
using ModuleReader = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// While one lives, engines that go away on its thread leave their memory to one collection at the end of the
// outermost instead of collecting their own zone each: an owner stopping many engines at once collects once.
class EngineTeardownBatch {
 public:
  EngineTeardownBatch();
  EngineTeardownBatch(const EngineTeardownBatch&) = delete;
  EngineTeardownBatch& operator=(const EngineTeardownBatch&) = delete;
  ~EngineTeardownBatch();
};

// Whether an engine without an extension is given console input. One that is not (a file run's) is spared making
// the console's rewrite for top-level await.
enum class ConsoleUse : bool { kTakesInput, kNone };

class Engine {
 public:
  // The extension, if any, must outlive the engine.
  explicit Engine(const EngineExtension* extension = nullptr, ConsoleUse console = ConsoleUse::kTakesInput);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  // Why the engine cannot run anything; a failed set-up is permanent.
  std::optional<std::string> SetupError() const;
  // Replaces file reading for the modules this engine imports.
  void SetModuleReader(ModuleReader reader);

  // Where the extension's natives find their owner's data (BindingState::host_context); not owned.
  void SetHostContext(void* context);

  // Runs `source` as the main module named by `path`, then its jobs, then the entries; none when it succeeded.
  std::optional<ScriptError> RunModule(Lease& lease, const RunOptions& options, const std::filesystem::path& path,
                                       std::string_view source, std::span<const EngineEntry> entries = {});
  // Calls the extension's entry functions in order; failures name `location` as their file.
  std::optional<ScriptError> RunEntries(Lease& lease, const RunOptions& options, std::span<const EngineEntry> entries,
                                        std::string_view location);
  // Runs one console input as global code (top-level await allowed) and appends its value's echo to the output.
  std::optional<ScriptError> EvaluateConsole(Lease& lease, const RunOptions& options, std::string_view text);
  // False only when the text is the beginning of something longer; never runs it.
  bool IsInputComplete(std::string_view text);

 private:
  std::unique_ptr<detail::EngineState> state_;
};

}  // namespace scripting
