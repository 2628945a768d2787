/*
 * Runs short scripts against one document and checks what model.operation, undo and redo refuse,
 * when a write cancels the host's tool, and whether a model object kept by the console still works
 * in a later input. The first test goes through RunText, the second calls RunConsole itself so
 * that it can choose the host and the document access, and the third gives two inputs to the same
 * console. Refusals are compared by the start of the run's error message, so text after it does
 * not matter.
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "ToolCancellingHost.h"

namespace scripting {
namespace {

using testing::ScriptFixture;
using testing::ToolCancellingHost;

class OperationTest : public ScriptFixture {};

TEST_F(OperationTest, OperationsAndHistoryRefuseWhatTheyCannotDo) {
  const struct {
    const char* name;
    const char* source;
    const char* message;  // null: the run succeeds
  } cases[] = {
      {"body's value", "console.log(quarvel.activeModel.operation('Five', () => 5))", nullptr},
      {"nested", "const m = quarvel.activeModel;\nm.operation('Outer', () => m.operation('Inner', () => 1));",
       "ModelError: Operations cannot be nested"},
      {"empty name", "quarvel.activeModel.operation('', () => 1)", "ModelError: model operation name cannot be empty"},
      {"name not a string", "quarvel.activeModel.operation(5, () => 1)", "TypeError: Operation names must be strings"},
      {"body not a function", "quarvel.activeModel.operation('x', 5)", "TypeError: model.operation expects a function"},
      {"asynchronous body", "quarvel.activeModel.operation('x', async () => 1)",
       "ModelError: Operation bodies must be synchronous; await outside model.operation()"},
      {"history inside an operation", "const m = quarvel.activeModel;\nm.operation('x', () => m.undo());",
       "ModelError: History is unavailable inside an operation"},
      {"nothing to undo", "quarvel.activeModel.undo()", "ModelError: there is no model operation to undo"},
      {"nothing to redo", "quarvel.activeModel.redo()", "ModelError: there is no model operation to redo"},
      {"body's throw passes unchanged", "quarvel.activeModel.operation('x', () => { throw new RangeError('mine') })",
       "RangeError: mine"},
      {"caught refusal leaves the next operation free",
       "const m = quarvel.activeModel;\ntry { m.operation('a', () => m.operation('b', () => 1)) } catch {}\n"
       "console.log(m.operation('c', () => 'ran'))",
       nullptr},
      {"one model object", "console.log(quarvel.activeModel === quarvel.activeModel)", nullptr},
      {"no models made by scripts", "new quarvel.Model()", "TypeError: Illegal constructor"},
  };
  // The cases share one document, so their order counts: 'Five' has already succeeded when
  // 'nothing to undo' runs, which shows that an operation without edits leaves no undo step.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const RunResult result = RunText(test.source);
    if (test.message == nullptr) {
      EXPECT_TRUE(result.has_value()) << result.error().message;
    } else {
      // An ASSERT, because the next line reads the error, which a successful run does not have.
      ASSERT_FALSE(result.has_value());
      EXPECT_TRUE(result.error().message.starts_with(test.message)) << result.error().message;
    }
    // Whatever happened, the run left no operation open.
    EXPECT_TRUE(document_.GetMutableModel().BeginOperation("Check").has_value());
  }
}

TEST_F(OperationTest, ToolEndsAtTheFirstWriteOnlyAndReadOnlyRunsWriteNothing) {
  ToolCancellingHost host(document_);
  ASSERT_TRUE(runtime_->RunConsole(host, "1", {}, DocumentAccess::kEditCancelToolOnWrite).has_value());
  EXPECT_EQ(host.cancels, 0);
  const char* two_operations =
      "quarvel.activeModel.operation('a', () => 1); quarvel.activeModel.operation('b', () => 2)";
  // Both bodies only return a number, so opening an operation already counts as the write. The
  // host is the one used above: its count goes from 0 to 1, not to 2, though two operations run.
  ASSERT_TRUE(runtime_->RunConsole(host, two_operations, {}, DocumentAccess::kEditCancelToolOnWrite).has_value());
  EXPECT_EQ(host.cancels, 1);

  // The same source is refused under read access, again without any edit in the bodies.
  const RunResult read_only = runtime_->RunConsole(host, two_operations, {}, DocumentAccess::kRead);
  ASSERT_FALSE(read_only.has_value());
  EXPECT_TRUE(
      read_only.error().message.starts_with("ModelError: Listeners, isEnabled, isChecked and draw functions "
                                            "only read the model"))
      << read_only.error().message;
}

TEST_F(OperationTest, ModelKeptByTheConsoleServesLaterInputs) {
  ASSERT_TRUE(Console("var model = quarvel.activeModel; var later = () => model.undo();").has_value());
  // The later input's run reaches the document through its own lease.
  const RunResult result = Console("later()");
  // The refusal is the usual one for an empty history, so the kept function did get as far as the
  // document.
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().message.starts_with("ModelError: there is no model operation to undo"));
}

}  // namespace
}  // namespace scripting
