/*
 * Drives a console session the way a user would, by submitting lines, blocks and files and then
 * comparing the transcript. Submitting only echoes and queues an input; evaluation waits for
 * RunPending, so tests can look at the session between the two. Files are different, as RunFile
 * runs at once and returns the result. Echoes, printed values and errors all end up in the one
 * transcript, which is why its exact order matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "scripting/ConsoleSession.h"

namespace scripting {
namespace {

class ConsoleSessionTest : public testing::ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    session_ = std::make_unique<ConsoleSession>(*runtime_);
  }
  std::string Shown() const { return *session_->Transcript(); }
  void Run() { session_->RunPending(document_, {}); }

  std::unique_ptr<ConsoleSession> session_;
};

TEST_F(ConsoleSessionTest, TypedLinesBecomeInputsThatRunInOrder) {
  struct Case {
    std::vector<std::string> lines;
    std::string transcript;  // after the lines ran
    bool continuation;       // before running
  };
  const Case cases[] = {
      {{"function f() {", "  return 6 * 7 }", "f()"}, "> function f() {\n...   return 6 * 7 }\n> f()\n42\n", false},
      // A blank line ends an unfinished input; it runs as it stands and fails.
      {{"[1,", "2", ""}, "> [1,\n... 2\n... \nSyntaxError", false},
      {{"", " \t"}, "> \n>  \t\n", false},
      {{"let open = ["}, "> let open = [\n", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.lines.front());
    // One session serves all cases, so the transcript of the previous case has to go first.
    session_->Clear();
    for (const std::string& line : test.lines) session_->SubmitLine(line);
    EXPECT_EQ(session_->HasContinuation(), test.continuation);
    Run();
    EXPECT_FALSE(session_->HasQueuedInput());
    EXPECT_TRUE(Shown().starts_with(test.transcript)) << Shown();
  }
}

// A block replaces an unfinished typed line: its echo stays, but it never runs and gives no error.
// Blank lines at the end of a block are dropped, while the carriage return and the inner spaces
// are kept. A block of white space alone adds nothing.
TEST_F(ConsoleSessionTest, ABlockRunsAloneAsOneInput) {
  session_->SubmitLine("const dropped = {");
  ASSERT_TRUE(session_->HasContinuation());
  session_->SubmitBlock("const a = 2\nconst b = 3\r\n  a * b  \n\n  \n");
  EXPECT_FALSE(session_->HasContinuation());
  Run();
  EXPECT_EQ(Shown(), "> const dropped = {\n> const a = 2\n... const b = 3\r\n...   a * b  \n6\n");

  session_->Clear();
  session_->SubmitBlock("x\n\n  ");
  session_->SubmitBlock(" \t\n");
  EXPECT_EQ(Shown(), "> x\n");
  Run();
  EXPECT_TRUE(Shown().starts_with("> x\nReferenceError: x is not defined")) << Shown();
}

// Each visible change raises the revision by one, and clearing an empty transcript is no change.
// The queued input still runs after Clear, but its echo is gone, so only "2" appears.
TEST_F(ConsoleSessionTest, ClearingKeepsQueuedInputAndSkipsAnEmptyTranscript) {
  const uint64_t start = session_->Revision();
  session_->Clear();
  EXPECT_EQ(session_->Revision(), start);
  session_->SubmitLine("1 + 1");
  const auto before = session_->Transcript();
  EXPECT_EQ(session_->Revision(), start + 1);
  session_->Clear();
  EXPECT_EQ(session_->Revision(), start + 2);
  EXPECT_EQ(*before, "> 1 + 1\n") << "a held snapshot keeps its text";
  EXPECT_TRUE(session_->HasQueuedInput());
  Run();
  EXPECT_EQ(Shown(), "2\n");
}

TEST_F(ConsoleSessionTest, TheTranscriptKeepsWholeLinesFromItsEnd) {
  const std::string line(1000, 'a');
  // Each line takes 1002 characters: a digit, 1000 letters and the line break. The leading digit
  // tells the lines apart, and the last one, for 299, starts with 9.
  for (int i = 0; i < 300; ++i) session_->AppendTranscript(std::to_string(i % 10) + line);
  EXPECT_LT(Shown().size(), kTranscriptLimit);
  EXPECT_GT(Shown().size(), kTranscriptLimit - 1002);
  EXPECT_TRUE(Shown().ends_with("9" + line + "\n"));
  EXPECT_EQ(Shown().size() % 1002, 0U) << "the kept text starts at a line start";

  // With its line break this text is exactly as long as the limit, and the transcript has to stay
  // below it. Since only whole lines are kept, nothing remains.
  session_->AppendTranscript(std::string(kTranscriptLimit - 1, 'b'));
  EXPECT_EQ(Shown(), "");
  session_->AppendTranscript("tail");
  EXPECT_EQ(Shown(), "tail\n");
}

// A failing script reports twice: to the caller through the returned error and to the user through
// the transcript.
TEST_F(ConsoleSessionTest, AFileRunIsAnnouncedAndReturnsTheRunsResult) {
  const auto passing = Write("pass.js", "console.log('hello')");
  const auto failing = Write("fail.js", "throw new Error('nope')");
  EXPECT_TRUE(session_->RunFile(document_, passing, {}).has_value());
  const RunResult failed = session_->RunFile(document_, failing, {});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind, ScriptError::kScriptFailed);
  EXPECT_TRUE(Shown().starts_with("// Running " + passing.string() + "\nhello\n// Running " + failing.string() +
                                  "\nError: nope"))
      << Shown();
}

}  // namespace
}  // namespace scripting
