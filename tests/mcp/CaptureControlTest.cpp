// The capture and recording tools as the bridge runs them: the framing stays fixed while a recording runs, the
// recording takes the fixed capture size, and a closing note ends a running recording.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "mcp/CaptureControl.h"

namespace {

using mcp::ToolRequestKind;

// SetUp clears the folder but does not create it: a recording insists on a new directory, and one
// test checks that nothing was created at all.
class CaptureControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("quarvel-capture-control-" + std::to_string(getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Sends the same 800 by 600 framing without the interface for every kind of request. Only
  // kCaptureConfigure takes it up; a start uses what was configured before, or else default_size.
  // Times come from the caller, so durations are exact.
  std::expected<void, std::string> Run(ToolRequestKind kind, int64_t now = 0) {
    mcp::ToolRequest request;
    request.kind = kind;
    request.output_directory = (folder_ / "rec").string();
    request.width = 800;
    request.height = 600;
    request.include_interface = false;
    return control_.RunTool(request, {.default_size = {.width = 1920, .height = 1080}, .build = "7.1", .now_ms = now});
  }

  // Call it after the recording has stopped, as stopping writes the storyboard.
  nlohmann::json Storyboard() const {
    std::ifstream file(folder_ / "rec" / "storyboard.json");
    std::stringstream text;
    text << file.rdbuf();
    return nlohmann::json::parse(text.str());
  }

  std::filesystem::path folder_;
  mcp::CaptureControl control_;
};

TEST_F(CaptureControlTest, RecordingToolsAnswerWithoutARecording) {
  EXPECT_EQ(Run(ToolRequestKind::kRecordingStop).error(), "no recording is active");
  EXPECT_EQ(Run(ToolRequestKind::kRecordingMark).error(), "no recording is active");
  // Ending a recording that does not run succeeds, unlike the recording_stop tool, so a caller
  // that shuts down need not ask first.
  EXPECT_TRUE(control_.StopRecording("application closed before recording_stop", 0));
  EXPECT_FALSE(std::filesystem::exists(folder_));
}

TEST_F(CaptureControlTest, TheFramingStaysFixedWhileARecordingRuns) {
  ASSERT_TRUE(Run(ToolRequestKind::kCaptureConfigure));
  ASSERT_TRUE(Run(ToolRequestKind::kRecordingStart, 100));
  EXPECT_TRUE(control_.IsRecording());
  // One storyboard holds one capture size, so the framing may not change under it.
  EXPECT_EQ(Run(ToolRequestKind::kCaptureConfigure).error(), "stop recording before changing capture framing");
  EXPECT_TRUE(Run(ToolRequestKind::kRecordingMark, 150));
  // recording_stop only checks here; the bridge stops once the final frame is in.
  EXPECT_TRUE(Run(ToolRequestKind::kRecordingStop, 200));
  EXPECT_TRUE(control_.IsRecording());

  ASSERT_TRUE(control_.StopRecording("application closed before recording_stop", 300));
  EXPECT_FALSE(control_.IsRecording());
  const nlohmann::json storyboard = Storyboard();
  EXPECT_EQ(storyboard["capture_size"], (nlohmann::json{{"width", 800}, {"height", 600}}));
  EXPECT_EQ(storyboard["include_interface"], false);
  EXPECT_EQ(storyboard["build"], "7.1");
  // Counted from the start at 100 to StopRecording at 300; the tool's check at 200 does not end
  // the clock.
  EXPECT_EQ(storyboard["duration_ms"], 200);
  EXPECT_EQ(storyboard["markers"].size(), 1u);
  EXPECT_EQ(storyboard["error"], "application closed before recording_stop");
  // The framing can be changed again once the recording has ended.
  EXPECT_TRUE(Run(ToolRequestKind::kCaptureConfigure));
}

TEST_F(CaptureControlTest, WithoutAFixedSizeTheRecordingTakesTheWindows) {
  ASSERT_TRUE(Run(ToolRequestKind::kRecordingStart));
  // Stops the recorder directly, without a closing note.
  ASSERT_TRUE(control_.GetRecording().Stop(10));
  EXPECT_EQ(Storyboard()["capture_size"], (nlohmann::json{{"width", 1920}, {"height", 1080}}));
  // The request said false, but without a configure call it has no effect and the interface is
  // included.
  EXPECT_EQ(Storyboard()["include_interface"], true);
}

}  // namespace
