// Running script files, console inputs and callers' script work against the open document, one run at a time.
#include "scripting/Runtime.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <thread>

#include "detail/ScriptFileLimit.h"
#include "foundation/files/RegularFile.h"
#include "scripting/Engine.h"

namespace scripting {
namespace {

// Starts with a line feed because it is appended to an error message that is already complete.
constexpr std::string_view kConsoleReset = "\nThe console was reset, so earlier variables are gone";

// Looks at the last extension only and minds case: "part.d.ts" counts through ".ts", while
// "part.TS" does not and goes on to be run as JavaScript.
bool IsTypeScriptFile(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".ts" || extension == ".mts" || extension == ".cts" || extension == ".tsx";
}

document::TaskResult RunTaskFor(document::TaskHost& host, DocumentAccess access, const document::Task& task) {
  switch (access) {
    case DocumentAccess::kRead:
      return host.RunReadTask(task);
    case DocumentAccess::kEditKeepTool:
      return host.RunEditTaskKeepTool(task);
    case DocumentAccess::kEditCancelToolOnWrite:
      return host.RunEditTaskDeferCancel(task);
    case DocumentAccess::kEdit:
      break;
  }
  return host.RunEditTask(task);
}

// Setting and clearing the running flag around one run, whatever way it ends.
class RunningScope {
 public:
  // Sets the flag without looking at it, so the caller must have found it false: a nested scope
  // would clear it while the outer run goes on.
  explicit RunningScope(bool& running) : running_(running) { running_ = true; }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;
  ~RunningScope() { running_ = false; }

 private:
  bool& running_;
};

}  // namespace

struct Runtime::State {
  // Taken when the state is built, so the thread that calls Create becomes the owner.
  std::thread::id owner = std::this_thread::get_id();
  bool running = false;
  std::string output;
  std::unique_ptr<Engine> console_engine;

  // Made on first use and kept between inputs, so console variables last until RunConsole drops
  // the engine; the next call then makes a new one.
  Engine& ConsoleEngine() {
    if (console_engine == nullptr) console_engine = std::make_unique<Engine>();
    return *console_engine;
  }
};

Runtime::Runtime(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here, where State is complete, as unique_ptr needs for deleting it.
Runtime::~Runtime() = default;

std::expected<std::unique_ptr<Runtime>, ScriptError> Runtime::Create() {
  return std::unique_ptr<Runtime>(new Runtime(std::make_unique<State>()));
}

const std::string& Runtime::Output() const {
  return state_->output;
}

RunResult Runtime::Execute(document::TaskHost& host, RunOptions options, std::string_view name, const RunBody& body,
                           DocumentAccess access) {
  // Checked before anything else in the state is touched: the running flag and the output are not
  // synchronised, so they belong to the owner thread.
  if (std::this_thread::get_id() != state_->owner) {
    return std::unexpected(
        ScriptError{ScriptError::kWrongThread, "Scripts must run on the application thread", std::nullopt});
  }
  // Catches a run started from inside another on the same thread. It comes before the output is
  // cleared, so the refusal leaves the outer run's text intact.
  if (state_->running) {
    return std::unexpected(ScriptError{ScriptError::kAlreadyRunning, "A script is already running", std::nullopt});
  }
  std::string& output = state_->output;
  output.clear();
  const RunningScope running(state_->running);
  // Kept outside the task because DocumentError carries just a code and a message; the script
  // error's kind and line are picked up from here afterwards.
  std::optional<ScriptError> body_error;
  const document::Task task = [&](document::DocumentTask& document_task) -> document::TaskResult {
    Lease lease{.task = document_task,
                .script_operation = std::nullopt,
                .read_only = access == DocumentAccess::kRead,
                .first_write = document_task.cancel_tool,
                .image_export = std::move(options.image_export),
                .output = output};
    body_error = body(lease, options);
    // Expired on success too, while the document task is still open: a script operation left
    // active is aborted before the host gets control back.
    lease.Expire();
    if (body_error) output += body_error->message;
    if (!output.empty()) spdlog::info("Script '{}':\n{}", name, output);
    if (body_error)
      return std::unexpected(document::DocumentError{document::DocumentError::kFailed, body_error->message});
    return {};
  };
  const document::TaskResult result = RunTaskFor(host, access, task);
  if (result) return {};
  // A body stopped by its time limit keeps kTimeLimit and its line. With no body error, the
  // failure came from the host, so the kind is kDocumentTaskFailed.
  ScriptError error{body_error ? body_error->kind : ScriptError::kDocumentTaskFailed, result.error().message,
                    body_error ? body_error->error_line : std::nullopt};
  if (result.error().code == document::DocumentError::kSyncFailed) {
    output += result.error().message;
    error.kind = ScriptError::kDocumentNotUpdated;
  }
  // A host that fails without running the body leaves nothing printed, so its message becomes the
  // output.
  if (output.empty()) output = result.error().message;
  return std::unexpected(std::move(error));
}

RunResult Runtime::RunFile(document::TaskHost& host, const std::filesystem::path& path, RunOptions options) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  const RunBody body = [&](Lease& lease, const RunOptions& run_options) -> std::optional<ScriptError> {
    // Refused inside the body, not before Execute, so the message also reaches the output and the
    // log.
    if (IsTypeScriptFile(absolute)) {
      return ScriptError{ScriptError::kScriptFailed,
                         "Quarvel runs JavaScript: compile '" + absolute.filename().string() +
                             "' with tsc against quarvel.d.ts and run the emitted .js file",
                         std::nullopt};
    }
    const auto source = files::ReadRegularFileText(absolute, detail::kMaxScriptFileBytes);
    if (!source) {
      // The shift turns bytes into units of 1048576: a limit of 16777216 would read as 16 MB.
      const std::string why = source.error() == files::FileReadFailure::kSize
                                  ? fmt::format(": it is larger than {} MB", detail::kMaxScriptFileBytes >> 20)
                                  : std::string();
      return ScriptError{ScriptError::kScriptFailed, "Could not read script '" + absolute.string() + "'" + why,
                         std::nullopt};
    }
    // A new engine for each file, gone before Execute expires the lease, so files share no
    // variables with the console or each other.
    Engine engine(nullptr, ConsoleUse::kNone);
    if (std::optional<std::string> setup_error = engine.SetupError()) {
      return ScriptError{ScriptError::kEngineNotMade, std::move(*setup_error), std::nullopt};
    }
    return engine.RunModule(lease, run_options, absolute, *source);
  };
  return Execute(host, std::move(options), absolute.string(), body, DocumentAccess::kEdit);
}

RunResult Runtime::RunConsole(document::TaskHost& host, std::string_view text, RunOptions options,
                              DocumentAccess access) {
  const RunBody body = [&](Lease& lease, const RunOptions& run_options) -> std::optional<ScriptError> {
    Engine& engine = state_->ConsoleEngine();
    if (std::optional<std::string> setup_error = engine.SetupError()) {
      return ScriptError{ScriptError::kEngineNotMade, std::move(*setup_error), std::nullopt};
    }
    std::optional<ScriptError> result = engine.EvaluateConsole(lease, run_options, text);
    if (result && (result->kind == ScriptError::kTimeLimit || result->kind == ScriptError::kCanceled)) {
      // This destroys what `engine` refers to, so it must not be used past here. Other failures
      // keep the engine and its variables.
      state_->console_engine.reset();
      result->message += kConsoleReset;
    }
    return result;
  };
  return Execute(host, std::move(options), "<console>", body, access);
}

bool Runtime::IsConsoleInputComplete(std::string_view text) {
  // Answering true makes ConsoleSession queue the input instead of waiting for more lines, and its
  // run then reports the trouble.
  if (std::this_thread::get_id() != state_->owner || state_->running) return true;
  Engine& engine = state_->ConsoleEngine();
  if (engine.SetupError()) return true;
  return engine.IsInputComplete(text);
}

}  // namespace scripting
