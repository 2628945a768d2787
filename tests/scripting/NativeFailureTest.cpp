/*
 * Checks what a script sees when C++ code beneath a native throws. The host's `on_cancel` callback
 * serves as the place to throw from: a run started through `RunWriting` calls it at its first
 * write, inside the native the script called. One test throws each kind of failure and compares
 * the error the script catches; the other checks that the callback runs once per run and that its
 * failure leaves no operation open.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ScriptFixture.h"
#include "ToolCancellingHost.h"
#include "scripting/ScriptException.h"

namespace scripting {
namespace {

using testing::ScriptFixture;
using testing::ToolCancellingHost;

class NativeFailureTest : public ScriptFixture {
 protected:
  // Runs a console input whose first write ends the tool through `host_`.
  RunResult RunWriting(const char* text) {
    // This access mode is what makes the first write call the host, and so `on_cancel`.
    return runtime_->RunConsole(host_, text, {}, DocumentAccess::kEditCancelToolOnWrite);
  }

  // Takes the base fixture's `document_`, which C++ constructs before this member.
  ToolCancellingHost host_{document_};
};

// The document's first-write action throws on the first edit of the run; a native's failure reaches the script as
// the error its kind names, which the script can catch like any other.
TEST_F(NativeFailureTest, EachKindOfFailureBecomesItsScriptError) {
  // The input's value is the string from whichever branch ran, so a missing exception shows up as
  // 'no error'. The last field tells where `name` lives: 'inherited' when the error has no own
  // `name`, otherwise whether that own property is enumerable. A permission error is a plain Error
  // with an own, non-enumerable name, hence "Error,PermissionError,not allowed,true,false".
  constexpr const char* kCatch =
      "try { quarvel.activeModel.undo(); 'no error' } catch (e) {\n"
      "  const name = Object.getOwnPropertyDescriptor(e, 'name');\n"
      "  [e.constructor.name, e.name, e.message, e instanceof Error, name ? name.enumerable : 'inherited'].join()\n"
      "}";
  const struct {
    const char* name;
    std::function<void()> failure;
    const char* echo;
  } cases[] = {
      {"type", [] { throw ScriptException(ScriptException::kTypeError, "t"); }, "TypeError,TypeError,t,true,inherited"},
      {"range", [] { throw ScriptException(ScriptException::kRangeError, "r"); },
       "RangeError,RangeError,r,true,inherited"},
      {"reference", [] { throw ScriptException(ScriptException::kReferenceError, "gone"); },
       "ReferenceError,ReferenceError,gone,true,inherited"},
      {"model", [] { throw ScriptException(ScriptException::kModelError, "refused"); },
       "ModelError,ModelError,refused,true,inherited"},
      {"unknown kind reads as a model refusal", [] { throw ScriptException(17, "odd"); },
       "ModelError,ModelError,odd,true,inherited"},
      {"general", [] { throw ScriptException(ScriptException::kError, "g"); }, "Error,Error,g,true,inherited"},
      {"permission: an own name the script does not enumerate",
       [] { throw ScriptException(ScriptException::kPermissionError, "not allowed"); },
       "Error,PermissionError,not allowed,true,false"},
      {"any other exception", [] { throw std::runtime_error("disk on fire"); },
       "InternalError,InternalError,disk on fire,true,inherited"},
      {"not an exception class", [] { throw 42; }, "InternalError,InternalError,A native failed,true,inherited"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Set before each run; every run has a first write of its own, so each row throws again.
    host_.on_cancel = test.failure;
    const RunResult result = RunWriting(kCatch);
    // The run itself succeeds, because the script caught the error.
    ASSERT_TRUE(result.has_value()) << result.error().message;
    // The console echoes a string quoted.
    EXPECT_EQ(runtime_->Output(), "\"" + std::string(test.echo) + "\"\n");
  }
}

// The first `operation` throws before its 'ok' is pushed, so `seen` gets the error text. The
// second finds the first-write action already spent, although it failed, and goes through:
// "InternalError: tool would not end|ok".
TEST_F(NativeFailureTest, AFailingFirstWriteActionRunsOnceAndLeavesTheModelAlone) {
  host_.on_cancel = [] { throw std::runtime_error("tool would not end"); };
  const RunResult result = RunWriting(
      "const m = quarvel.activeModel; const seen = [];\n"
      "for (let i = 0; i < 2; ++i) { try { m.operation('Hide', () => 1); seen.push('ok') } catch (e) { "
      "seen.push(String(e)) } }\n"
      "seen.join('|')");
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(host_.cancels, 1);
  EXPECT_EQ(runtime_->Output(), "\"InternalError: tool would not end|ok\"\n");
  // Nothing was left open by the refused first attempt.
  EXPECT_TRUE(document_.GetMutableModel().BeginOperation("Check").has_value());
}

}  // namespace
}  // namespace scripting
