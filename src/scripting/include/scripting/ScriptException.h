// The one exception a native throws: its kind picks the JavaScript error the script receives, its message is that
// error's message.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace scripting {

class ScriptException : public std::exception {
 public:
  // The kinds' numbers are part of the contract with plugin natives, so they are spelled out.
  enum Kind : int {
    kTypeError = 0,
    kRangeError = 1,
    kReferenceError = 2,
    // The prelude's ModelError: a refused model operation.
    kModelError = 3,
    kError = 4,
    // An Error named "PermissionError": a plugin lacks a permission.
    kPermissionError = 5,
  };

  ScriptException(int kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  int GetKind() const { return kind_; }
  const std::string& GetMessage() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  int kind_;
  std::string message_;
};

}  // namespace scripting
