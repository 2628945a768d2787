/*
 * Feeds inputs to the script console that the fixture holds and checks what each one prints or how
 * it fails. Globals outlive the input that declared them, so the rows of the echo table build on
 * one another and have to stay in order. Failures are checked by kind, by the start or end of the
 * message and by line. The last tests cover what survives a run that was cut short, and how the
 * console tells unfinished input from input that is ready to run.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "ScriptFixture.h"

namespace scripting {
namespace {

using namespace std::chrono_literals;
using testing::ScriptFixture;

class ConsoleTest : public ScriptFixture {
 protected:
  // The output of one input that must succeed.
  std::string Echo(std::string_view text) {
    const RunResult result = Console(text);
    // EXPECT is used because ASSERT can't appear in a function that returns a value. The streamed
    // error is evaluated only when the check fails.
    EXPECT_TRUE(result.has_value()) << text << ": " << result.error().message;
    return runtime_->Output();
  }
};

// `b + d` is 1 + 4 = 5, and the next row adds `a`, which is 2 from an earlier await, to get 7.
// Declarations echo nothing, even when their value is awaited or they end a block.
TEST_F(ConsoleTest, EchoesTheValueOfEachInputAndKeepsGlobals) {
  const struct {
    const char* input;
    const char* output;
  } steps[] = {
      {"var x = 5", ""},
      {"x * 2", "10\n"},
      {"'text'", "\"text\"\n"},
      {"undefined", ""},
      {"[1, 'a', null]", "[1, \"a\", null]\n"},
      {"const a = await Promise.resolve(2)", ""},
      {"a * 3", "6\n"},
      {"let {b, c: [d]} = await Promise.resolve({b: 1, c: [4]}); b + d", "5\n"},
      {"b + d + a", "7\n"},
      {"await Promise.resolve('later')", "\"later\"\n"},
      {"async function f() { return 7 }\nawait f()", "7\n"},
      {"f.name", "\"f\"\n"},
      {"console.log('printed'); 1", "printed\n1\n"},
      // A block gives the value of its last statement, with or without await.
      {"{ await Promise.resolve(5) }", "5\n"},
      {"{ var z = await 7; z\n}", "7\n"},
      {"{ { 'inner' } }", "\"inner\"\n"},
      {"{ const q = await 1; }", ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.input);
    EXPECT_EQ(Echo(step.input), step.output);
  }
}

TEST_F(ConsoleTest, FailuresNameTheConsole) {
  const struct {
    const char* input;
    const char* message;
    std::optional<int32_t> line;
  } cases[] = {
      {"\nnoSuchName", "ReferenceError: noSuchName is not defined", 2},
      {"1 +)", "SyntaxError: ", 1},
      {"await Promise.reject(new Error('x'))", "Error: x", 1},
      {"await new Promise(() => {})",
       "Script did not finish: a top-level await is waiting for a promise that never settles", std::nullopt},
      {"import('./x.js')",
       "Unhandled promise rejection: TypeError: Cannot import './x.js' from the console: use an absolute path", 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.input);
    const RunResult result = Console(test.input);
    // The checks below read the error, so a success has to end the test here.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ScriptError::kScriptFailed);
    EXPECT_TRUE(result.error().message.starts_with(test.message)) << result.error().message;
    // Both sides must agree on having a line before either is dereferenced.
    ASSERT_EQ(result.error().error_line.has_value(), test.line.has_value()) << result.error().message;
    if (test.line) {
      EXPECT_EQ(result.error().error_line->line, *test.line);
    }
  }
}

TEST_F(ConsoleTest, StopResetsTheConsoleButAMemoryFailureDoesNot) {
  ASSERT_TRUE(Console("var kept = 1").has_value());
  // Each pass keeps another buffer of 1 << 20 bytes (1 MiB) against a limit of 64 MiB, so memory
  // runs out after at most about 64 passes, long before the 30 seconds do.
  RunResult result = Console("var big = []; for (;;) big.push(new ArrayBuffer(1 << 20))",
                             RunOptions{.time_limit = 30s, .memory_limit = 64ull << 20});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ScriptError::kScriptFailed);
  // Dropping the array first lets its memory be reclaimed. Reading `kept` then shows that the
  // failed run left the globals in place.
  EXPECT_EQ(Echo("big = null; kept"), "1\n");

  result = Console("for (;;) {}", RunOptions{.time_limit = 200ms});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ScriptError::kTimeLimit);
  EXPECT_TRUE(result.error().message.ends_with("\nThe console was reset, so earlier variables are gone"));
  // The same name that outlived the memory failure must now be unknown, as the message announced.
  result = Console("kept");
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().message.starts_with("ReferenceError: kept is not defined"));
}

// Input counts as incomplete only if more text could still finish it. `1 )` is wrong whatever
// follows, so it is complete and can be run to show its error; an open string, comment or brace is
// not.
TEST_F(ConsoleTest, TellsCompleteInputFromTheStartOfLongerInput) {
  const struct {
    const char* input;
    bool complete;
  } cases[] = {
      {"1 +", false},
      {"1 )", true},
      {"'unterminated", false},
      {"/* open comment", false},
      {"function f() {", false},
      {"function f() {}", true},
      {"await x", true},
      {"", true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.input);
    EXPECT_EQ(runtime_->IsConsoleInputComplete(test.input), test.complete);
  }
}

}  // namespace
}  // namespace scripting
