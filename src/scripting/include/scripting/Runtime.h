// The one door through which the application runs JavaScript against the open document: script files, console
// inputs and other callers' script work, one run at a time on the thread that made the runtime.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "application/document/TaskHost.h"
#include "scripting/Lease.h"
#include "scripting/RunOptions.h"
#include "scripting/ScriptError.h"

namespace scripting {

enum class DocumentAccess : int32_t {
  kEdit = 0,
  kRead = 1,
  kEditKeepTool = 2,
  kEditCancelToolOnWrite = 3,
};

using RunResult = std::expected<void, ScriptError>;
// Script work handed to Execute: none when it succeeded.
using RunBody = std::function<std::optional<ScriptError>(Lease& lease, const RunOptions& options)>;

class Runtime {
 public:
  // Records the calling thread as the owner; always succeeds.
  static std::expected<std::unique_ptr<Runtime>, ScriptError> Create();
  ~Runtime();

  RunResult RunFile(document::TaskHost& host, const std::filesystem::path& path, RunOptions options);
  RunResult RunConsole(document::TaskHost& host, std::string_view text, RunOptions options,
                       DocumentAccess access = DocumentAccess::kEdit);
  RunResult Execute(document::TaskHost& host, RunOptions options, std::string_view name, const RunBody& body,
                    DocumentAccess access = DocumentAccess::kEdit);
  // True where a check cannot be made (other thread, a run in progress, no console engine).
  bool IsConsoleInputComplete(std::string_view text);
  // What the current or last run printed, its error message appended.
  const std::string& Output() const;

 private:
  struct State;
  explicit Runtime(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace scripting
