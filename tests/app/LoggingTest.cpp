// The log file's rotation, its record format and the console-only fallback.
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <string_view>

#include "AppTestSupport.h"
#include "app/Logging.h"
#include "foundation/files/WholeFile.h"

namespace {

namespace fs = std::filesystem;

// "[2026-12-14 15:51:18.123] [info] [4711] text": local time to the millisecond, the level, the thread id.
bool IsRecord(std::string_view line, std::string_view level, std::string_view text) {
  // In this pattern a 'd' stands for one decimal digit and every other character for itself,
  // including the space at the end.
  constexpr std::string_view kTimeShape = "[dddd-dd-dd dd:dd:dd.ddd] ";
  if (line.size() < kTimeShape.size()) return false;
  for (size_t at = 0; at < kTimeShape.size(); ++at) {
    // The cast matters because std::isdigit is undefined for negative char values, which bytes
    // above 127 can be.
    const bool digit = std::isdigit(static_cast<unsigned char>(line[at])) != 0;
    if (kTimeShape[at] == 'd' ? !digit : line[at] != kTimeShape[at]) return false;
  }
  line.remove_prefix(kTimeShape.size());
  // The opening bracket of the thread id is part of this prefix, so what remains starts directly
  // with the id.
  const std::string level_part = "[" + std::string(level) + "] [";
  if (!line.starts_with(level_part)) return false;
  line.remove_prefix(level_part.size());
  const size_t thread_end = line.find("] ");
  // Position 0 would mean an empty thread id, and npos a record without the closing bracket.
  if (thread_end == 0 || thread_end == std::string_view::npos) return false;
  if (line.substr(0, thread_end).find_first_not_of("0123456789") != std::string_view::npos) return false;
  // Skips the bracket and the space. The rest must equal the text exactly, so the caller has to
  // cut the line break off first.
  return line.substr(thread_end + 2) == text;
}

class LoggingTest : public app_test::ScratchFolderTest {
 protected:
  fs::path Log(const std::string& suffix = "") const { return folder_ / ("quarvel.log" + suffix); }
};

TEST_F(LoggingTest, RotationKeepsThreeOlderLogs) {
  // Each round rotates before it writes, as a program start would. After the fifth, "5" is the
  // current log, "4" to "2" have moved to .1 to .3, and "1" has dropped off the end.
  for (const char* run : {"1", "2", "3", "4", "5"}) {
    app::RotateLogFiles(Log());
    Put("quarvel.log", run);
  }
  EXPECT_EQ(ReadFileToString(Log()), "5");
  EXPECT_EQ(ReadFileToString(Log(".1")), "4");
  EXPECT_EQ(ReadFileToString(Log(".2")), "3");
  EXPECT_EQ(ReadFileToString(Log(".3")), "2");
  EXPECT_FALSE(fs::exists(Log(".4")));
}

// With .2 missing, the current log moves to .1 and the old .1 fills the gap at .2. Nothing needs
// the .3 slot, so that file stays; shifting all of them blindly would have lost "oldest".
TEST_F(LoggingTest, RotationLeavesOlderLogsBehindAGap) {
  Put("quarvel.log", "newest");
  Put("quarvel.log.1", "older");
  Put("quarvel.log.3", "oldest");
  app::RotateLogFiles(Log());
  EXPECT_FALSE(fs::exists(Log()));
  EXPECT_EQ(ReadFileToString(Log(".1")), "newest");
  EXPECT_EQ(ReadFileToString(Log(".2")), "older");
  EXPECT_EQ(ReadFileToString(Log(".3")), "oldest");
}

TEST_F(LoggingTest, WritesRecordsToANewFileAndNothingToStandardOutputUnderMcp) {
  Put("quarvel.log", "previous run");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // InitializeLogging rotates by itself, which is why "previous run" is expected in .1 without a
  // call to RotateLogFiles.
  app::InitializeLogging(Log(), /*verbose=*/false, app::LogConsole::kStandardError);
  spdlog::info("Application logger initialized.");
  spdlog::debug("only when verbose");
  // Shutting down before the captures end and the file is read lets the closing record be checked
  // as well.
  app::ShutdownLogging();
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();

  // Standard output has to stay empty because under MCP it belongs to the protocol, and a stray
  // log line would corrupt the message stream.
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("Application logger initialized."), std::string::npos) << err;
  EXPECT_EQ(ReadFileToString(Log(".1")), "previous run");
  const std::string log = ReadFileToString(Log());
  EXPECT_TRUE(IsRecord(log.substr(0, log.find('\n')), "info", "Application logger initialized.")) << log;
  EXPECT_NE(log.find("Shutting down the application logger.\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("only when verbose"), std::string::npos);
}

TEST_F(LoggingTest, LogsToTheConsoleOnlyWhenTheFileCannotBeCreated) {
  const fs::path log_file = Put("file") / "quarvel.log";  // its folder is a file
  ::testing::internal::CaptureStdout();
  // Verbose is on so that the debug record below shows the level still applies when the console is
  // the sole target. The warning must carry the reason for the fallback.
  app::InitializeLogging(log_file, /*verbose=*/true, app::LogConsole::kStandardOutput);
  spdlog::debug("still logged");
  app::ShutdownLogging();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("[warning] "), std::string::npos) << out;
  EXPECT_NE(out.find("Logging to the console only: "), std::string::npos) << out;
  EXPECT_NE(out.find("[debug] "), std::string::npos) << out;
  EXPECT_NE(out.find("still logged"), std::string::npos) << out;
}

}  // namespace
