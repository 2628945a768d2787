// How a script run failed: a kind the caller branches on, the text for the user and, when the failure arose in
// the run's own file, its line there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace scripting {

struct ErrorLine {
  // 1 or more.
  int32_t line = 1;
  // The error's text without its stack.
  std::string message;
  friend bool operator==(const ErrorLine&, const ErrorLine&) = default;
};

struct ScriptError {
  static constexpr int32_t kEngineNotMade = 0;
  static constexpr int32_t kWrongThread = 1;
  static constexpr int32_t kAlreadyRunning = 2;
  static constexpr int32_t kDocumentTaskFailed = 3;
  static constexpr int32_t kScriptFailed = 4;
  static constexpr int32_t kTimeLimit = 5;
  static constexpr int32_t kCanceled = 6;
  static constexpr int32_t kDocumentNotUpdated = 7;

  int32_t kind = kScriptFailed;
  // For JavaScript failures the error's text, a line feed and the stack.
  std::string message;
  std::optional<ErrorLine> error_line;
  friend bool operator==(const ScriptError&, const ScriptError&) = default;
};

}  // namespace scripting
