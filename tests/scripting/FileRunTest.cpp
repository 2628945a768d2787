/*
 * Runs scripts from start to end and checks three things: the result returned, the text printed
 * and the state left for the next run. Most tests hand source text to the fixture's RunText;
 * others call RunFile with a path, or Execute with a C++ body that works on the Lease directly. A
 * run yields either success or a ScriptError with a kind, a message and perhaps a line. The
 * runtime's Output() holds the text of the latest run only, so it has to be read before the next
 * one starts. Several tests follow a stopped run with a plain one on the same runtime to show that
 * it still works.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ScriptFixture.h"

namespace scripting {
namespace {

using namespace std::chrono_literals;
using testing::ScriptFixture;

class FileRunTest : public ScriptFixture {};

// One script with the result it must give. The fields are filled by position in the table below,
// so a new field has to go at the end or be added to each row.
struct OutcomeCase {
  const char* name;
  const char* source;
  std::optional<int32_t> kind;  // none: the run succeeds
  // The message starts with this (the stack follows it).
  const char* message;
  // None means that the error must carry no line, as for a thrown string; it does not mean that
  // the line goes unchecked.
  std::optional<int32_t> error_line;
  // Null skips the comparison of the whole output, for messages whose stack text isn't spelled out
  // here. The output of a failed run is still checked for ending with the message.
  const char* output;
};

TEST_F(FileRunTest, OutcomesOfScripts) {
  const OutcomeCase cases[] = {
      {"prints", "console.log('hi', 1, [1, 'b'], new Map([['k', 2]]))", std::nullopt, "", std::nullopt,
       "hi 1 [1, \"b\"] Map {\"k\" => 2}\n"},
      {"empty file", "", std::nullopt, "", std::nullopt, ""},
      {"throws a string", "throw 'boom'", ScriptError::kScriptFailed, "boom", std::nullopt, "boom"},
      {"throws an object", "throw {a: 1}", ScriptError::kScriptFailed, "[object Object]", std::nullopt,
       "[object Object]"},
      {"type error on line 3", "const a = 1;\n\nthrow new TypeError('bad');", ScriptError::kScriptFailed,
       "TypeError: bad\n@", 3, nullptr},
      {"error inside a function", "function f() {\n  null.x;\n}\nf();", ScriptError::kScriptFailed, "TypeError: ", 2,
       nullptr},
      {"syntax error", "let a = 1;\nlet = = 2;", ScriptError::kScriptFailed, "SyntaxError: ", 2, nullptr},
      {"never settles", "await new Promise(() => {});", ScriptError::kScriptFailed,
       "Script did not finish: a top-level await is waiting for a promise that never settles", std::nullopt, nullptr},
      {"unhandled rejection", "Promise.reject(new Error('late'));", ScriptError::kScriptFailed,
       "Unhandled promise rejection: Error: late\n@", 1, nullptr},
      {"rejection handled before the jobs ran dry",
       "const p = Promise.reject(new Error('x'));\nawait null;\np.catch(() => console.log('caught'));", std::nullopt,
       "", std::nullopt, "caught\n"},
      {"rejected top-level await", "\nawait Promise.reject(new RangeError('no'));", ScriptError::kScriptFailed,
       "RangeError: no\n@", 2, nullptr},
      {"deep recursion", "function f(n) { return f(n + 1) + 1; }\nf(0);", ScriptError::kScriptFailed,
       "InternalError: too much recursion\nf@", 1, nullptr},
      {"main module meta", "console.log(import.meta.main, import.meta.url.endsWith('/main.js'))", std::nullopt, "",
       std::nullopt, "true true\n"},
      {"no host objects leak", "console.log(typeof native, typeof Reflect.parse, typeof quarvel)", std::nullopt, "",
       std::nullopt, "undefined undefined object\n"},
  };
  for (const OutcomeCase& test : cases) {
    SCOPED_TRACE(test.name);
    const RunResult result = RunText(test.source);
    if (!test.kind) {
      // googletest evaluates the streamed text only when the expectation fails, so error() is not
      // called on a successful result.
      EXPECT_TRUE(result.has_value()) << result.error().message;
    } else {
      // A failure here ends the whole test, not just this case: the lines below read error(),
      // which needs a failed result.
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().kind, *test.kind);
      EXPECT_TRUE(result.error().message.starts_with(test.message)) << result.error().message;
      EXPECT_EQ(result.error().error_line.has_value(), test.error_line.has_value()) << result.error().message;
      // The line before has already reported a mismatch in presence; this guard keeps the
      // optionals from being read while empty.
      if (test.error_line && result.error().error_line) {
        EXPECT_EQ(result.error().error_line->line, *test.error_line);
        // The error's own text; an unhandled rejection's message puts its prefix before it.
        const std::string first_line = result.error().message.substr(0, result.error().message.find('\n'));
        // For the unhandled rejection the first line is "Unhandled promise rejection: Error: late"
        // and the error's own text is "Error: late", hence a match at the end and not an equality.
        EXPECT_TRUE(first_line.ends_with(result.error().error_line->message)) << first_line;
      }
      // The output of a failed run ends with the error's message.
      EXPECT_TRUE(runtime_->Output().ends_with(result.error().message));
    }
    if (test.output != nullptr) {
      EXPECT_EQ(runtime_->Output(), test.output);
    }
  }
}

// Each file run has a world of its own: what one run changes in the built-in objects, the namespace's classes and
// the global is gone for the next, also while the engines gone are not yet collected.
TEST_F(FileRunTest, ChangesToBuiltinsAndTheNamespaceStayInTheirRun) {
  // Changes a built-in method, the root prototype, two methods of the namespace's classes and the
  // global, which are the places that `kLook` reads afterwards.
  constexpr std::string_view kTamper =
      "Array.prototype.push = () => 'tampered';\n"
      "Object.prototype.polluted = true;\n"
      "quarvel.Entities.prototype.addEdges = () => 'tampered';\n"
      "Object.defineProperty(quarvel.Point3d.prototype, 'toString', { value: () => 'tampered' });\n"
      "globalThis.left = 1;\n";
  // In a fresh world this prints 1 for the new array length, undefined, 1 for the single edge, the
  // point's own text and undefined. A leak would show in the same places: push would give
  // 'tampered', and the replaced addEdges would give that string's length, 8, instead of 1.
  constexpr std::string_view kLook =
      "const edges = quarvel.activeModel.operation('Look', () =>\n"
      "  quarvel.activeModel.entities.addEdges([[0, 0, 0], [1, 0, 0]]));\n"
      "console.log([].push(1), ({}).polluted, edges.length, String(new quarvel.Point3d(1, 2, 3)), typeof left);\n";
  // Repeating the pair means that later rounds start while worlds of earlier rounds may still be
  // in memory.
  for (int run = 0; run < 3; ++run) {
    ASSERT_TRUE(RunText(kTamper).has_value()) << runtime_->Output();
    ASSERT_TRUE(RunText(kLook).has_value()) << runtime_->Output();
    EXPECT_EQ(runtime_->Output(), "1 undefined 1 Point3d(1, 2, 3) undefined\n");
  }
}

TEST_F(FileRunTest, TimeLimitStopsLoopsThatCatchOrAwait) {
  const struct {
    const char* name;
    const char* source;
  } cases[] = {
      {"plain loop", "for (;;) {}"},
      // The stop is uncatchable: neither the catch nor the finally runs.
      {"loop in try-finally",
       "try { for (;;) {} } catch (e) { console.log('caught') } finally { console.log('finally') }"},
      {"async loop", "(async () => { for (;;) await null; })();\nawait new Promise(() => {});"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const RunResult result = RunText(test.source, RunOptions{.time_limit = 1500ms});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ScriptError::kTimeLimit);
    EXPECT_EQ(result.error().message, "Script stopped: it ran longer than its 1.5 s time limit");
    // The output is the message alone, which proves that neither the catch nor the finally block
    // printed anything.
    EXPECT_EQ(runtime_->Output(), result.error().message);
  }
  // The thread's context stays usable.
  EXPECT_TRUE(RunText("console.log(2 + 2)").has_value());
  EXPECT_EQ(runtime_->Output(), "4\n");
}

TEST_F(FileRunTest, InterruptPollCancelsAndIsAskedAtMostEvery50Ms) {
  int asked = 0;
  const auto started = std::chrono::steady_clock::now();
  // The poll answers true, which asks for the cancel, once 300 ms have passed since `started`. It
  // counts its own calls for the two bounds at the end.
  const RunResult result = RunText("for (;;) {}", RunOptions{.interrupt_poll = [&] {
                                     ++asked;
                                     return std::chrono::steady_clock::now() - started > 300ms;
                                   }});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ScriptError::kCanceled);
  EXPECT_EQ(result.error().message, "Script canceled");
  // Measured after the run, so it covers the whole time in which polls could happen. Dividing by
  // 50ms gives a whole number: 310 ms allows 6 + 1 = 7 polls.
  const auto elapsed = std::chrono::steady_clock::now() - started;
  // At most one poll per 50 ms, the first at once.
  EXPECT_LE(asked, elapsed / 50ms + 1);
  // At least two calls show that the script went on after a poll had answered false.
  EXPECT_GE(asked, 2);
}

TEST_F(FileRunTest, MemoryBudgetStopsEveryKindOfRunaway) {
  // 64 * 2^20 = 67,108,864 bytes, the 64 MiB named in the expected message.
  constexpr uint64_t kLimit = 64ull << 20;
  const struct {
    const char* name;
    // The cases fill memory in different ways: many small objects, arrays of 100,000 numbers, 1
    // MiB buffers and many strings. In the last one, JavaScript engines can keep s + s as a link
    // to its two halves without copying; indexOf makes them lay the characters out, so the
    // doubling really takes memory.
    const char* source;
  } cases[] = {
      {"objects", "const a = []; for (let i = 0;; i++) a.push({i, s: 'v' + i});"},
      {"double arrays", "const a = []; for (;;) a.push(new Array(1e5).fill(1.5));"},
      {"array buffers", "const a = []; for (;;) a.push(new ArrayBuffer(1 << 20));"},
      {"strings", "const a = []; for (let i = 0;; i++) a.push('x'.repeat(1000) + i);"},
      {"string doubling", "let s = 'x'; for (;;) { s = s + s; s.indexOf('y'); }"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The time limit only keeps a failing budget from hanging the test.
    const RunResult result = RunText(test.source, RunOptions{.time_limit = 30s, .memory_limit = kLimit});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ScriptError::kScriptFailed);
    EXPECT_TRUE(result.error().message.find("out of memory\nScripts may use up to 64 MiB of JavaScript memory") !=
                std::string::npos)
        << result.error().message;
    // The same limit applies again, so this run passes only if the memory that filled the budget
    // before no longer counts against it.
    EXPECT_TRUE(RunText("console.log('after')", RunOptions{.memory_limit = kLimit}).has_value());
  }
}

TEST_F(FileRunTest, FilesThatCannotRun) {
  const std::filesystem::path missing = folder_ / "missing.js";
  RunResult result = runtime_->RunFile(document_, missing, {});
  ASSERT_FALSE(result.has_value());
  // Compares the whole error, including that it carries no line, since no script text was ever
  // run.
  EXPECT_EQ(result.error(), (ScriptError{ScriptError::kScriptFailed, "Could not read script '" + missing.string() + "'",
                                         std::nullopt}));
  // A folder and a FIFO with no writer cannot be read either: neither throws out of the read nor waits.
  const std::filesystem::path fifo = folder_ / "pipe.js";
  // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody does
  // here. A plain open would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::filesystem::path& unreadable : {folder_, fifo}) {
    result = runtime_->RunFile(document_, unreadable, {});
    ASSERT_FALSE(result.has_value()) << unreadable;
    EXPECT_EQ(result.error().message, "Could not read script '" + unreadable.string() + "'");
  }
  // A script past the cap is refused from its size: a sparse file of 800 MB is never read into memory.
  const std::filesystem::path sparse = Write("sparse.js", "console.log(1)");
  // Only the file's length grows, to 800 * 2^20 bytes, well past the cap; its text still begins
  // with a script that could run.
  ASSERT_EQ(::truncate(sparse.c_str(), off_t{800} << 20), 0);
  result = runtime_->RunFile(document_, sparse, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "Could not read script '" + sparse.string() + "': it is larger than 256 MB");

  // The source is valid JavaScript, so the refusal rests on the file's extension alone. The
  // message names the file without its folder, unlike the read errors above.
  result = runtime_->RunFile(document_, Write("x.ts", "console.log(1)"), {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message,
            "Quarvel runs JavaScript: compile 'x.ts' with tsc against quarvel.d.ts and run the emitted .js file");
  // The extension test is case-sensitive: this one runs as JavaScript.
  EXPECT_TRUE(runtime_->RunFile(document_, Write("y.TS", "console.log(1)"), {}).has_value());
}

// The cap is 2^20 = 1,048,576 bytes. The first print is 1,048,575 letters and a line break, which
// fills it exactly and is kept whole. 'b' then brings the notice, and 'c' adds no second one.
TEST_F(FileRunTest, PrintStopsAtOneMebibyteWithOneNotice) {
  constexpr const char* kNotice = "… further output was dropped\n";
  ASSERT_TRUE(RunText("console.log('a'.repeat(1048575)); console.log('b'); console.log('c');").has_value());
  const std::string& output = runtime_->Output();
  // The notice is measured in bytes, as the output is; its first character takes more than one
  // byte in UTF-8.
  EXPECT_EQ(output.size(), 1048576 + std::string_view(kNotice).size());
  EXPECT_EQ(output.substr(0, 1048576), std::string(1048575, 'a') + "\n");
  EXPECT_EQ(output.substr(1048576), kNotice);

  // A single print that is too long is cut at the cap, not dropped whole. Its line break is lost
  // with the rest, so the notice follows the last letter directly.
  ASSERT_TRUE(RunText("console.log('a'.repeat(2000000)); console.log('more');").has_value());
  EXPECT_EQ(runtime_->Output(), std::string(1048576, 'a') + kNotice);
}

TEST_F(FileRunTest, RunsAreRefusedFromOtherThreadsAndInsideARun) {
  std::optional<RunResult> from_thread;
  // The join comes before the result is read, so the two threads don't touch `from_thread` at the
  // same time and it is filled by then.
  std::thread([&] { from_thread = RunText("console.log(1)"); }).join();
  ASSERT_FALSE(from_thread->has_value());
  EXPECT_EQ(from_thread->error().kind, ScriptError::kWrongThread);

  std::optional<RunResult> nested;
  const RunResult outer = runtime_->Execute(document_, {}, "outer", [&](Lease& lease, const RunOptions&) {
    // Written before the nested attempt, so the final check of the output also shows that the
    // refused run neither cleared it nor added its message.
    lease.output += "outer output";
    // The inner body would succeed if it ran, so the error can only come from the refusal. The
    // outer run goes on and still succeeds.
    nested = runtime_->Execute(document_, {}, "inner", [](Lease&, const RunOptions&) { return std::nullopt; });
    return std::nullopt;
  });
  EXPECT_TRUE(outer.has_value());
  ASSERT_FALSE(nested->has_value());
  EXPECT_EQ(nested->error().kind, ScriptError::kAlreadyRunning);
  EXPECT_EQ(runtime_->Output(), "outer output");
}

TEST_F(FileRunTest, OperationLeftOpenIsRolledBack) {
  // The body does in C++ what leaves a script's operation open: it stores a begun operation in the
  // lease, sets the flag and returns success without finishing it. Closing it is then up to the
  // runtime.
  const RunResult result = runtime_->Execute(document_, {}, "open", [](Lease& lease, const RunOptions&) {
    lease.script_operation.emplace(*lease.task.model.BeginOperation("Script"));
    lease.operation_open = true;
    return std::nullopt;
  });
  ASSERT_TRUE(result.has_value());
  model::Model& model = document_.GetMutableModel();
  // A new operation can begin only if the run's own is gone. CanUndo() being false then shows that
  // it was rolled back and not committed, since a commit would have left an undo step.
  auto operation = model.BeginOperation("After");
  EXPECT_TRUE(operation.has_value()) << "the run's operation is still open";
  EXPECT_FALSE(model.CanUndo());
}

TEST_F(FileRunTest, FailureBeforeTheBodyLeavesTheDocumentMessage) {
  // Built on another thread and then moved to this one. The expected error shows that moving a
  // document does not hand it over to the thread that receives it. The optional carries the
  // document out of the lambda, and the join makes sure it is there before the move.
  document::Document other_thread_document = [] {
    std::optional<document::Document> made;
    std::thread([&] { made.emplace(model::Model(), std::filesystem::path()); }).join();
    return std::move(*made);
  }();
  const RunResult result = runtime_->RunFile(other_thread_document, Write("a.js", "console.log(1)"), {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ScriptError::kDocumentTaskFailed);
  // The output is the message alone, without the 1 that the script would print, so the failure
  // came before any of the script ran.
  EXPECT_EQ(runtime_->Output(), result.error().message);
}

}  // namespace
}  // namespace scripting
