// The program told to end by a signal, as a service manager or a terminal does: it stops the running script,
// answers the automation calls it holds, finishes a recording and exits with the signal's status; a second signal
// ends it at once. (Keeping unsaved work is with the other recovery tests.)
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "../ProgramRun.h"
#include "AppWindowFixture.h"
#include "AutomationRun.h"
#include "OverlappingSpheresScript.h"

namespace app::window_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST_F(AppWindowTest, SignalsStopARunningScriptAndAnswerEveryCall) {
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(number);
    const fs::path folder = folder_ / std::to_string(number);
    fs::create_directories(folder);
    AutomationRun session(folder);
    ASSERT_FALSE(IsError(session.Call(1, "run_script", {{"source", "1 + 1"}})));
    session.StartEndlessScript(2, 3);
    // Waits behind the script.
    ASSERT_TRUE(session.Run().Write(ToolCall(4, "state_get")));
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_EQ(session.EndWith(number), 128 + number) << session.Run().Errors();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(10));
    EXPECT_EQ(session.Run().EndingSignal(), 0);
    for (const int id : {2, 4}) {
      const std::optional<json> answer = session.FindAnswer(id);
      ASSERT_TRUE(answer) << "call " << id << " unanswered";
      EXPECT_TRUE(IsError(*answer));
      EXPECT_EQ(AnswerText(*answer), "application is shutting down");
    }
    EXPECT_TRUE(session.FindAnswer(3)) << "the ping is answered too";
  }
}

TEST_F(AppWindowTest, ASignalFinishesTheRecording) {
  AutomationRun session(folder_);
  const json started = session.Call(1, "recording_start", {{"outputDirectory", "take"}, {"fps", 10}});
  ASSERT_FALSE(IsError(started)) << AnswerText(started);
  session.Call(2, "mouse_move", {{"x", 40}, {"y", 40}, {"capture", false}});
  // Frames are taken while the mark holds.
  session.Call(3, "recording_mark", {{"caption", "Held"}, {"durationMs", 500}});
  session.StartEndlessScript(4, 5);
  EXPECT_EQ(session.EndWith(SIGTERM), 128 + SIGTERM) << session.Run().Errors();

  const fs::path take = folder_ / "take";
  std::ifstream file(take / "storyboard.json");
  const json storyboard = json::parse(file, nullptr, false);
  ASSERT_TRUE(storyboard.is_object()) << "no storyboard";
  EXPECT_EQ(storyboard.value("error", ""), "application closed before recording_stop");
  ASSERT_FALSE(storyboard["frames"].empty());
  for (const json& frame : storyboard["frames"]) {
    EXPECT_GT(fs::file_size(take / frame.value("image", "missing")), 0u) << frame.dump();
  }
  std::ifstream inputs(take / "inputs.jsonl");
  std::string first_input;
  std::getline(inputs, first_input);
  EXPECT_EQ(json::parse(first_input, nullptr, false).value("kind", ""), "mouse_move");
}

TEST_F(AppWindowTest, ASecondSignalEndsTheProgramAtOnce) {
  AutomationRun session(folder_);
  session.Call(1, "run_script", {{"source", "1"}});
  session.StartEndlessScript(2, 3);
  // Both arrive together once the program goes on, so the second one meets the first one's shutdown.
  session.Run().Signal(SIGSTOP);
  session.Run().Signal(SIGTERM);
  session.Run().Signal(SIGHUP);
  session.Run().Signal(SIGCONT);
  ASSERT_TRUE(session.Run().Wait(kExitLimit));
  const int ending = session.Run().EndingSignal();
  EXPECT_TRUE(ending == SIGTERM || ending == SIGHUP) << "ended by " << ending << ": " << session.Run().Errors();
}

// Nothing but the signal comes to wake a window that rests waiting for events.
TEST_F(AppWindowTest, ASignalWakesTheRestingWindow) {
  app_test::ProgramRun run(QUARVEL_PROGRAM, folder_, {}, WithoutLeakCheck({"QUARVEL_WELCOME=off"}));
  std::this_thread::sleep_for(std::chrono::seconds(5));
  ASSERT_TRUE(run.Running()) << run.Errors();
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(kExitLimit), 128 + SIGTERM) << run.Errors();
  EXPECT_EQ(run.EndingSignal(), 0);
}

TEST_F(AppWindowTest, ASignalStopsABackgroundScript) {
  std::ofstream(folder_ / "endless.js") << "for (;;) {}\n";
  app_test::ProgramRun run(QUARVEL_PROGRAM, folder_, {"--background", "--run-script", "endless.js"});
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_TRUE(run.Running()) << run.Errors();
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(kExitLimit), 128 + SIGTERM) << run.Errors();
  EXPECT_EQ(run.EndingSignal(), 0);
}

TEST_F(AppWindowTest, ASignalDuringABooleanEndsTheProgramInOrder) {
  // Fine enough that their union outlasts the second before the signal in an optimised build too.
  constexpr int kSpheres = 40;
  AutomationRun session(folder_);
  ASSERT_FALSE(IsError(
      session.Call(1, "run_script",
                   {{"source", bench_fixtures::OverlappingSpheresScript(kSpheres, 50, 96)}, {"timeoutMs", 600000}})));
  ASSERT_TRUE(session.Run().Write(
      ToolCall(2, "run_script", {{"source", bench_fixtures::kUniteGroupsScript}, {"timeoutMs", 600000}})));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto signalled = std::chrono::steady_clock::now();
  EXPECT_EQ(session.EndWith(SIGTERM), 128 + SIGTERM) << session.Run().Errors();
  // The union stops within milliseconds; the rest is the program's orderly end under the sanitizers.
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(3));
  EXPECT_EQ(session.Run().EndingSignal(), 0);
  const std::optional<json> answer = session.FindAnswer(2);
  ASSERT_TRUE(answer) << "the union's call unanswered";
  EXPECT_EQ(AnswerText(*answer), "application is shutting down");
}

}  // namespace
}  // namespace app::window_test
