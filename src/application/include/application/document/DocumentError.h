// The error of every document session operation: a code and a user-facing message.
#pragma once

#include <cstdint>
#include <string>

namespace document {

struct DocumentError {
  // The operation does not fit the session's state.
  static constexpr int32_t kInvalidState = 0;
  // The session has not started, or its first scene could not be built.
  static constexpr int32_t kNotInitialized = 1;
  // The document cannot be reached now (wrong thread, a task or scene build in progress, a load under way).
  static constexpr int32_t kUnavailable = 2;
  // The scene could not follow the model after a task or edit.
  static constexpr int32_t kSyncFailed = 3;
  // A refused request or argument.
  static constexpr int32_t kRejected = 4;
  // A precondition or the operation itself failed.
  static constexpr int32_t kFailed = 5;

  int32_t code = 0;
  std::string message;
  friend bool operator==(const DocumentError&, const DocumentError&) = default;
};

}  // namespace document
