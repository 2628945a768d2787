// Turning a thrown value into its text, its stack and the line in the run's own file.
#include "engine/ExceptionText.h"

#include <fmt/format.h>
#include <js/Exception.h>
#include <js/Object.h>

#include "detail/StackScan.h"
#include "engine/Values.h"

namespace scripting::detail {
namespace {

// A fixed text, so that reporting exhausted memory does not depend on converting the thrown value.
constexpr std::string_view kOutOfMemory = "InternalError: out of memory";

// Tests the object's built-in class, so a plain object that merely has message and stack
// properties does not count as an error. A failed test counts as no error and its exception is
// cleared.
bool IsErrorObject(JSContext* context, JS::HandleObject object) {
  js::ESClass kind = js::ESClass::Other;
  if (!JS::GetBuiltinClass(context, object, &kind)) {
    JS_ClearPendingException(context);
    return false;
  }
  return kind == js::ESClass::Error;
}

// Reading a property can run a getter that throws. That exception is cleared, so the original
// error can still be described from its other properties. A value that is not a string also gives
// nullopt.
std::optional<std::string> StringProperty(JSContext* context, JS::HandleObject object, const char* name) {
  JS::RootedValue value(context);
  if (!JS_GetProperty(context, object, name, &value)) {
    JS_ClearPendingException(context);
    return std::nullopt;
  }
  if (!value.isString()) return std::nullopt;
  JS::RootedString text(context, value.toString());
  return ToUtf8(context, text);
}

std::optional<uint32_t> NumberProperty(JSContext* context, JS::HandleObject object, const char* name) {
  JS::RootedValue value(context);
  if (!JS_GetProperty(context, object, name, &value)) {
    JS_ClearPendingException(context);
    return std::nullopt;
  }
  if (!value.isNumber() || value.toNumber() < 0 || value.toNumber() > 4294967295.0) return std::nullopt;
  return static_cast<uint32_t>(value.toNumber());
}

// Errors the compiler throws carry their place in fileName and lineNumber only; written as a stack line it reads
// like any other, so it is looked at first.
std::string StackOf(JSContext* context, JS::HandleObject error) {
  std::string stack = StringProperty(context, error, "stack").value_or("");
  const std::optional<std::string> file = StringProperty(context, error, "fileName");
  const std::optional<uint32_t> line = NumberProperty(context, error, "lineNumber");
  if (!file || file->empty() || !line) return stack;
  const bool syntax_error = StringProperty(context, error, "name") == "SyntaxError";
  // A syntax error gets the extra line even when it has a stack; other errors get it only when
  // their stack is empty.
  if (!syntax_error && !stack.empty()) return stack;
  const uint32_t column = NumberProperty(context, error, "columnNumber").value_or(0);
  return fmt::format("@{}:{}:{}\n{}", *file, *line, column, stack);
}

}  // namespace

Failure ExceptionText(JSContext* context, JS::HandleValue exception, std::string_view location) {
  Failure failure{ValueText(context, exception), std::nullopt};
  if (!exception.isObject()) return failure;
  JS::RootedObject error(context, &exception.toObject());
  if (!IsErrorObject(context, error)) return failure;
  const std::string stack = StackOf(context, error);
  if (const std::optional<int32_t> line = FindErrorLine(stack, location)) {
    // The message is copied here, before the stack is appended below, so the error line carries
    // the bare message and failure.message the full text.
    failure.error_line = ErrorLine{*line, failure.message};
  }
  if (!stack.empty()) failure.message += "\n" + stack;
  while (failure.message.ends_with('\n')) failure.message.pop_back();
  return failure;
}

Failure TakeException(JSContext* context, std::string_view location) {
  JS::RootedValue exception(context);
  // The flag has to be read while the exception is still pending, since clearing it would lose the
  // answer. When there is no exception to fetch, the same out-of-memory text is returned.
  const bool out_of_memory = JS_IsThrowingOutOfMemory(context);
  if (!JS_GetPendingException(context, &exception) || out_of_memory) {
    JS_ClearPendingException(context);
    return Failure{std::string(kOutOfMemory), std::nullopt};
  }
  // Cleared before ExceptionText runs, because that makes further engine calls, which must not
  // start with an exception pending.
  JS_ClearPendingException(context);
  return ExceptionText(context, exception, location);
}

}  // namespace scripting::detail
