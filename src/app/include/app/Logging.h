// The process-wide logger of a run with a window: records are queued for one worker thread that writes them to the
// console and to the log file in the data folder.
#pragma once

#include <cstdint>
#include <filesystem>

namespace app {

enum class LogConsole : uint8_t { kNone = 0, kStandardOutput = 1, kStandardError = 2 };

// Keeps the three previous logs: "quarvel.log.2" becomes ".3", ".1" becomes ".2" and the log itself ".1". A missing
// step leaves the older copies alone; failures are ignored.
void RotateLogFiles(const std::filesystem::path& log_file);

// Rotates the older logs, then makes an asynchronous logger over the console and a new log file the default logger
// (info level, debug when verbose). Without a log file, as when it cannot be created, it logs to the console only
// and says so. Called once per process.
void InitializeLogging(const std::filesystem::path& log_file, bool verbose, LogConsole console);

// Flushes and retires the logger; later records go to standard output.
void ShutdownLogging();

}  // namespace app
