// The program under automation as a child process: protocol lines written to its standard input, answers read back
// from its standard output, and the signals a service manager or a terminal sends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "../ProgramRun.h"

namespace app::window_test {

// Generous: a sanitized build on a loaded machine starts slowly. The exits themselves are held to a few seconds.
inline constexpr std::chrono::seconds kAnswerLimit{180};
inline constexpr std::chrono::seconds kExitLimit{20};

inline std::string ToolCall(int id, const std::string& name, nlohmann::json arguments = nlohmann::json::object()) {
  const nlohmann::json call{{"jsonrpc", "2.0"},
                            {"id", id},
                            {"method", "tools/call"},
                            {"params", {{"name", name}, {"arguments", std::move(arguments)}}}};
  return call.dump() + "\n";
}

inline std::string Ping(int id) {
  return nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "ping"}}.dump() + "\n";
}

// The first text part of a tool call's answer, empty without one.
inline std::string AnswerText(const nlohmann::json& answer) {
  return answer.value(nlohmann::json::json_pointer("/result/content/0/text"), std::string());
}

inline bool IsError(const nlohmann::json& answer) {
  return answer.value(nlohmann::json::json_pointer("/result/isError"), false);
}

// The GL driver unloaded at the end of a windowed run leaves allocations that look leaked from an unknown module, so
// a program that ends by itself does not check for leaks.
inline app_test::Variables WithoutLeakCheck(app_test::Variables variables) {
  const char* options = std::getenv("ASAN_OPTIONS");
  variables.push_back(std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") + ":detect_leaks=0");
  return variables;
}

class AutomationRun {
 public:
  // Started in `folder`, with its data folder inside it.
  explicit AutomationRun(const std::filesystem::path& folder, app_test::Variables variables = {})
      : run_(QUARVEL_PROGRAM, folder, {"--mcp=agent"}, WithoutLeakCheck(std::move(variables)), app_test::Input::kPipe) {
  }

  app_test::ProgramRun& Run() { return run_; }

  // The answer with the id among the protocol lines written so far.
  std::optional<nlohmann::json> FindAnswer(int id) const {
    std::istringstream lines(run_.Output());
    for (std::string line; std::getline(lines, line);) {
      const nlohmann::json answer = nlohmann::json::parse(line, nullptr, false);
      if (answer.is_object() && answer.value("id", nlohmann::json()) == id) return answer;
    }
    return std::nullopt;
  }

  // The call's answer; a failure naming what the program wrote on standard error when none comes.
  nlohmann::json Call(int id, const std::string& name, nlohmann::json arguments = nlohmann::json::object()) {
    EXPECT_TRUE(run_.Write(ToolCall(id, name, std::move(arguments))));
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    while (std::chrono::steady_clock::now() < deadline && run_.Running()) {
      if (auto answer = FindAnswer(id)) return *answer;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (auto answer = FindAnswer(id)) return *answer;
    ADD_FAILURE() << name << " was not answered: " << run_.Errors();
    return nlohmann::json::object();
  }

  // Starts a script that never ends as call `id` and returns once it runs: the ping `ping_id` sent after it stays
  // unanswered while the script holds the frame.
  void StartEndlessScript(int id, int ping_id) {
    ASSERT_TRUE(run_.Write(ToolCall(id, "run_script", {{"source", "for (;;) {}"}, {"timeoutMs", 600000}})));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(run_.Write(Ping(ping_id)));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_FALSE(FindAnswer(id)) << "the script ended on its own";
    ASSERT_FALSE(FindAnswer(ping_id)) << "the script was not running yet";
    ASSERT_TRUE(run_.Running()) << run_.Errors();
  }

  // Sends the signal; the exit code, or none when the program did not end within the limit.
  std::optional<int> EndWith(int number) {
    run_.Signal(number);
    return run_.Wait(kExitLimit);
  }

 private:
  app_test::ProgramRun run_;
};

}  // namespace app::window_test
