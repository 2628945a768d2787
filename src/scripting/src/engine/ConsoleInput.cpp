// Compiling and running one console input, rewritten for top-level await, and echoing its value.
#include "engine/ConsoleInput.h"

#include <js/CallAndConstruct.h>
#include <js/CompilationAndEvaluation.h>
#include <js/ScriptPrivate.h>
#include <js/SourceText.h>

#include "detail/ModulePaths.h"
#include "engine/Run.h"
#include "engine/Values.h"

namespace scripting::detail {
namespace {

// Compiles a console input as a plain script, runs it and appends its formatted value to the
// lease's output. An input that fails to compile and contains the text await goes through the
// engine's rewriter and is compiled a second time; if that fails as well, the first compile error
// is the one reported. Execution, settling and the echo follow in that order, and a failure or a
// stopped run ends the input before anything is echoed. Every compile and error text uses the same
// console name, so messages and dynamic imports agree on where the code came from.
const std::string kConsoleName(kConsoleModuleName);

// `first_line` 0 puts the line the rewrite adds before the input at line 0, so the input keeps its numbers.
JSScript* CompileConsoleScript(JSContext* context, std::string_view text, unsigned first_line) {
  JS::CompileOptions options(context);
  options.setFileAndLine(kConsoleName.c_str(), first_line);
  JS::SourceText<mozilla::Utf8Unit> source;
  // Borrowed means the source text is not copied here, so `text` must stay alive until the compile
  // below returns.
  if (!source.init(context, text.data(), text.size(), JS::SourceOwnership::Borrowed)) return nullptr;
  JS::RootedScript script(context, JS::Compile(context, options, source));
  if (script == nullptr) return nullptr;
  JSString* name = NewString(context, kConsoleModuleName);
  if (name == nullptr) return nullptr;
  // Dynamic imports find the console's name here and refuse relative paths.
  JS::SetScriptPrivate(script, JS::StringValue(name));
  return script;
}

// The input as an async function's body, when it only compiles that way; none when it does not parse as such.
std::optional<std::string> RewriteForAwait(JSContext* context, EngineState& engine, std::string_view text) {
  // The substring test is only a cheap filter: an await inside a string or a comment passes it
  // too, and the rewriter then decides. An engine made without a rewriter stops here.
  if (text.find("await") == std::string_view::npos || engine.console_rewriter == nullptr) return std::nullopt;
  JS::RootedValue input(context);
  JSString* input_text = NewString(context, text);
  if (input_text == nullptr) return std::nullopt;
  input.setString(input_text);
  JS::RootedValue rewritten(context);
  JS::RootedValue rewriter(context, *engine.console_rewriter);
  // A rewriter that throws or returns something other than a string means the input has no awaited
  // form. Its exception is cleared, because the caller already holds the compile error to report.
  if (!JS::Call(context, JS::UndefinedHandleValue, rewriter, JS::HandleValueArray(input), &rewritten) ||
      !rewritten.isString()) {
    JS_ClearPendingException(context);
    return std::nullopt;
  }
  JS::RootedString result(context, rewritten.toString());
  return ToUtf8(context, result);
}

// Undefined prints nothing, so a statement without a value leaves no blank line. When the
// formatter throws, the message of its exception is echoed in place of the value, and the input
// still counts as successful.
void Echo(JSContext* context, EngineState& engine, JS::HandleValue value) {
  if (value.isUndefined() || engine.formatter == nullptr || !engine.formatter->isObject() ||
      !JS::IsCallable(&engine.formatter->toObject())) {
    return;
  }
  JS::RootedValue formatter(context, *engine.formatter);
  JS::RootedValue text(context);
  std::string echo;
  if (JS::Call(context, JS::UndefinedHandleValue, formatter, JS::HandleValueArray(value), &text)) {
    echo = ValueText(context, text);
  } else {
    echo = TakeException(context, kConsoleModuleName).message;
  }
  engine.binding.lease->output.append(echo).push_back('\n');
}

}  // namespace

std::optional<Failure> RunConsoleInput(JSContext* context, EngineState& engine, std::string_view text) {
  bool awaited = false;
  JS::RootedScript script(context, CompileConsoleScript(context, text, 1));
  if (script == nullptr) {
    // The exception is taken before the rewriter runs, since the rewriter calls into the same
    // context and needs it without a pending exception.
    Failure compile_failure = TakeException(context, kConsoleModuleName);
    if (const std::optional<std::string> rewritten = RewriteForAwait(context, engine, text)) {
      script = CompileConsoleScript(context, *rewritten, 0);
      awaited = script != nullptr;
      // A failed second compile leaves its own error pending; it is dropped in favour of
      // `compile_failure`, whose text and position refer to what the user typed.
      JS_ClearPendingException(context);
    }
    if (!awaited) {
      Disarm(engine);
      return compile_failure;
    }
  }
  JS::RootedValue completion(context);
  if (!JS_ExecuteScript(context, script, &completion)) {
    Disarm(engine);
    return TakeException(context, kConsoleModuleName);
  }
  JS::RootedValue value(context);
  if (std::optional<Failure> failure = Settle(context, engine, completion, awaited, kConsoleModuleName, &value)) {
    return failure;
  }
  // A stopped run returns no failure from here, and its value is not echoed; `stop` in the engine
  // state still records the reason.
  if (engine.Stopped()) return std::nullopt;
  // An awaited input that settles to an object is echoed by that object's `value` property, so
  // {value: 3} echoes 3. Plain global code skips this step, and its objects are echoed whole.
  if (awaited && value.isObject()) {
    JS::RootedObject holder(context, &value.toObject());
    if (!JS_GetProperty(context, holder, "value", &value)) return TakeException(context, kConsoleModuleName);
  }
  Echo(context, engine, value);
  return std::nullopt;
}

}  // namespace scripting::detail
