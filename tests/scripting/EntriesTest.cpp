// Calling the entry functions an extension's prelude returns: arguments, the module namespace, results, read-only and
// closed-model calls, failures and calls made after them, and the owner's context.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "scripting/Call.h"
#include "scripting/Engine.h"
#include "scripting/EngineExtension.h"

namespace scripting {
namespace {

// Each native reports one property of the call it runs in, so a test can read a flag or the host
// context from script through an entry's result.
const NativeEntry kEntryNatives[] = {
    {"readOnly", [](Call& call) { return call.MakeBoolean(call.IsReadOnly()); }},
    {"lease",
     [](Call& call) {
       // With the model closed this line ends the call by an error: the `lease` case further down
       // expects its ReferenceError, not the true returned after it.
       call.CheckLease();
       return call.MakeBoolean(true);
     }},
    {"host", [](Call& call) { return call.MakeBoolean(call.GetState().host_context != nullptr); }},
};

// `kept` lives in the closure around the returned functions, so what `keep` stores in one run can
// be read by `show` in a later run of the same engine. `show`, `readOnly` and `host` are async
// because a result string is written only from a promise; `plain` returns its text directly to
// test that. `never` gives a promise without a resolver, which leads to `pending_message`.
const EngineExtension kEntryExtension{
    .natives = kEntryNatives,
    .prelude_source = R"((function (native) {
  let kept = null;
  return {
    keep: (namespace, extra) => { kept = [typeof namespace.value, extra]; },
    show: async () => JSON.stringify(kept),
    plain: () => "not awaited",
    readOnly: async () => String(native.readOnly()),
    lease: () => native.lease(),
    fail: () => { throw new Error("entry failed"); },
    never: () => new Promise(() => {}),
    host: async () => String(native.host()),
  };
}))",
    .prelude_name = "test:entries",
    .pending_message = "The entry waits for ever",
};

class EntriesTest : public testing::ScriptFixture {
 protected:
  // Entries need a lease, so they run as the body of Execute, which supplies the lease and the
  // options. The list goes to the engine as one call, so its order and its stop at a failure are
  // the engine's doing.
  RunResult RunEntries(std::span<const EngineEntry> entries) {
    return runtime_->Execute(document_, {}, "entries", [&](Lease& lease, const RunOptions& options) {
      return engine_.RunEntries(lease, options, entries, "entries");
    });
  }
  // A successful run gives an empty string. Without a line break find returns npos, and substr
  // then yields the whole message; with one, the stack after it is cut off.
  static std::string FirstLine(const RunResult& run) {
    return run ? std::string() : run.error().message.substr(0, run.error().message.find('\n'));
  }

  // googletest builds a new fixture for each test, so `kept` and the host context start afresh in
  // each of them.
  Engine engine_{&kEntryExtension};
};

TEST_F(EntriesTest, TheModuleNamespaceAndParsedArgumentsReachTheEntry) {
  // Arguments are JSON texts: "\"x\"" is parsed to the string x. With `module_first` the namespace
  // goes in front of them, so the call is keep(namespace, "x").
  const std::vector<EngineEntry> keep = {{.name = "keep", .arguments = {"\"x\""}, .module_first = true}};
  const RunResult run = runtime_->Execute(document_, {}, "module", [&](Lease& lease, const RunOptions& options) {
    return engine_.RunModule(lease, options, folder_ / "main.js", "export const value = 1;", keep);
  });
  ASSERT_TRUE(run) << run.error().message;
  std::string shown;
  std::string plain = "untouched";
  // This is a second run on the same engine. It reads what `keep` stored during the module run:
  // typeof 1 is "number", so the pair prints as ["number","x"].
  const std::array show = {EngineEntry{.name = "show", .result = &shown},
                           EngineEntry{.name = "plain", .result = &plain}};
  ASSERT_TRUE(RunEntries(show));
  EXPECT_EQ(shown, R"(["number","x"])");
  // Only a promise's value is written.
  EXPECT_EQ(plain, "untouched");
}

TEST_F(EntriesTest, FailuresStopTheListExceptForEntriesMadeAfterThem) {
  std::string skipped = "untouched";
  std::string after;
  // `fail` throws, the second entry is skipped and leaves its sentinel text, and the third still
  // runs because of `after_failure`. The run as a whole reports the first error even though the
  // last entry succeeded.
  const std::array entries = {
      EngineEntry{.name = "fail"},
      EngineEntry{.name = "readOnly", .result = &skipped},
      EngineEntry{.name = "readOnly", .read_only = true, .after_failure = true, .result = &after},
  };
  EXPECT_EQ(FirstLine(RunEntries(entries)), "Error: entry failed");
  EXPECT_EQ(skipped, "untouched");
  EXPECT_EQ(after, "true");
}

TEST_F(EntriesTest, RefusalsOfOneEntry) {
  struct Case {
    EngineEntry entry;
    std::string error;
  };
  // The four refusals come from different stages: looking the function up, a check inside a
  // native, waiting for the promise, and parsing the argument text.
  const Case cases[] = {
      {{.name = "missing"}, "The engine's extension has no entry function 'missing'"},
      {{.name = "lease", .closed_model = true}, "ReferenceError: The model this work was started in is no longer open"},
      {{.name = "never"}, "The entry waits for ever"},
      {{.name = "keep", .arguments = {"{not json"}}, "SyntaxError: JSON.parse: "},
  };
  for (const Case& item : cases) {
    // A span of one entry gives each case a run of its own, so one refusal can't cause the next
    // entry to be skipped.
    const RunResult run = RunEntries(std::span(&item.entry, 1));
    EXPECT_TRUE(FirstLine(run).starts_with(item.error)) << item.entry.name << ": " << FirstLine(run);
  }
  // Neither flag outlives its call.
  std::string read_only;
  // `lease` has to pass here although an earlier case called it with `closed_model` on this same
  // engine.
  const std::array plain = {EngineEntry{.name = "lease"}, EngineEntry{.name = "readOnly", .result = &read_only}};
  EXPECT_TRUE(RunEntries(plain));
  EXPECT_EQ(read_only, "false");
}

TEST_F(EntriesTest, NativesFindTheOwnersContext) {
  std::string before;
  std::string after;
  const std::array first = {EngineEntry{.name = "host", .result = &before}};
  ASSERT_TRUE(RunEntries(first));
  int owner = 0;
  // Only the pointer matters, since the native compares it with null and doesn't read the int. It
  // is set between two runs, and the engine already in use has to show it in the next one.
  engine_.SetHostContext(&owner);
  const std::array second = {EngineEntry{.name = "host", .result = &after}};
  ASSERT_TRUE(RunEntries(second));
  EXPECT_EQ(before, "false");
  EXPECT_EQ(after, "true");
}

}  // namespace
}  // namespace scripting
