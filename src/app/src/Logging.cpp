// The process-wide logger.
#include "app/Logging.h"

#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace app {
namespace {

namespace fs = std::filesystem;

// Builds the process's default spdlog logger from an optional console sink and a log file, both
// written by one background thread. InitializeLogging moves earlier logs aside before it opens the
// file, because opening truncates it. ShutdownLogging ends the background logger and then installs
// a plain synchronous one.
constexpr size_t kLogQueueRecords = 8192;
constexpr int kOlderLogsKept = 3;

// The number is appended to the whole name, extension included: "app.log" with age 2 gives
// "app.log.2".
fs::path OlderLog(const fs::path& log_file, int age) {
  fs::path older = log_file;
  older += "." + std::to_string(age);
  return older;
}

spdlog::sink_ptr ConsoleSink(LogConsole console) {
  switch (console) {
    case LogConsole::kStandardOutput:
      return std::make_shared<spdlog::sinks::stdout_color_sink_mt>(spdlog::color_mode::automatic);
    case LogConsole::kStandardError:
      return std::make_shared<spdlog::sinks::stderr_color_sink_mt>(spdlog::color_mode::automatic);
    case LogConsole::kNone:
      break;
  }
  return nullptr;
}

}  // namespace

void RotateLogFiles(const fs::path& log_file) {
  // Runs from the oldest slot down, so that a file moves only into a slot already passed on: .2
  // becomes .3, .1 becomes .2, and then the log itself becomes .1. The other direction would push
  // one file through all the slots.
  for (int age = kOlderLogsKept; age >= 1; --age) {
    const fs::path source = age == 1 ? log_file : OlderLog(log_file, age - 1);
    // The error_code overloads do not throw, so a file that cannot be moved does not stop the
    // program from starting.
    std::error_code error;
    if (!fs::exists(source, error)) continue;
    const fs::path target = OlderLog(log_file, age);
    fs::remove(target, error);
    fs::rename(source, target, error);
  }
}

void InitializeLogging(const fs::path& log_file, bool verbose, LogConsole console) {
  spdlog::init_thread_pool(kLogQueueRecords, 1);
  RotateLogFiles(log_file);

  std::vector<spdlog::sink_ptr> sinks;
  if (spdlog::sink_ptr console_sink = ConsoleSink(console)) sinks.push_back(std::move(console_sink));
  std::string file_failure;
  try {
    sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(log_file.string(), /*truncate=*/true));
  } catch (const spdlog::spdlog_ex& error) {
    // No logger exists yet, so the reason is kept and logged once the default logger is in place.
    file_failure = error.what();
  }

  // A full queue makes the writing thread wait rather than lose records.
  spdlog::set_default_logger(std::make_shared<spdlog::async_logger>(
      "async_logger", sinks.begin(), sinks.end(), spdlog::thread_pool(), spdlog::async_overflow_policy::block));
  spdlog::set_level(verbose ? spdlog::level::debug : spdlog::level::info);
  spdlog::flush_on(spdlog::level::critical);
  spdlog::flush_every(std::chrono::seconds(2));
  spdlog::set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%^%l%$] [%t] %v");
  if (!file_failure.empty()) spdlog::warn("Logging to the console only: {}", file_failure);
}

void ShutdownLogging() {
  spdlog::info("Shutting down the application logger.");
  spdlog::shutdown();
  // Records written later, by destructors at exit for example, still reach the console.
  spdlog::set_default_logger(std::make_shared<spdlog::logger>(
      "", std::make_shared<spdlog::sinks::stdout_color_sink_mt>(spdlog::color_mode::automatic)));
}

}  // namespace app
