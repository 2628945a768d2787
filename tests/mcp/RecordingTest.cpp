// The session recorder on a fake clock: starting and its refusals, the frame schedule and durations, the input log,
// the frame writers with slow, failing and throwing encoders, and the storyboard they leave behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "mcp/Recording.h"

namespace {

using nlohmann::json;
using Encoder = mcp::Recording::Encoder;

// Not zero, so that a clock time written where an offset belongs shows up: a mark at 1100 must
// read 100 in the storyboard.
constexpr int64_t kStart = 1000;

// What a step of the schedule does after asking whether a frame is due.
enum class Then { kNothing, kCapture, kInput, kMark };

// A file that cannot be opened reads as an empty string, so a missing frame fails the comparison
// with its expected content.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The encoder owns a copy of the text because a writer may run it after the calling statement has
// ended.
Encoder Bytes(std::string text) {
  return [text] {
    return std::expected<std::vector<uint8_t>, std::string>(std::vector<uint8_t>(text.begin(), text.end()));
  };
}

// Encoders that wait until the gate opens; it opens at the latest when it goes, so no writer is left waiting.
class Gate {
 public:
  ~Gate() { Open(); }
  void Open() {
    // A promise accepts its value once and throws the second time. The flag lets a test open the
    // gate itself and the destructor call Open again.
    if (!opened_) open_.set_value();
    opened_ = true;
  }
  Encoder Hold(Encoder inner) const {
    // Each encoder holds its own copy of the shared future, so it does not refer back to the Gate
    // and many writers can wait at once.
    return [wait = wait_, inner] {
      wait.wait();
      return inner();
    };
  }

 private:
  // Must stay above wait_, whose initializer takes the future from it; members are initialized in
  // the order they are declared.
  std::promise<void> open_;
  std::shared_future<void> wait_ = open_.get_future().share();
  bool opened_ = false;
};

// The recorder runs writers in the background, so the fixture passes times in by hand but still
// has to let those writers finish before it removes their folder.
class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("quarvel-recording-" + std::to_string(getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // The writers finish what a test left queued before the folder goes.
    owned_.reset();
    std::filesystem::remove_all(folder_);
  }

  // The directory is named but not created, since Start refuses one that exists.
  mcp::ToolRequest StartRequest(const std::string& name, int32_t fps = 10, std::string title = {}) const {
    mcp::ToolRequest request;
    request.kind = mcp::ToolRequestKind::kRecordingStart;
    request.output_directory = (folder_ / name).string();
    request.fps = fps;
    request.title = std::move(title);
    return request;
  }

  // The assertion leaves only this helper when it fails; the test that called it goes on and then
  // meets an idle recorder.
  void Start(int32_t fps = 10, cgmath::Size<int> size = {640, 480}) {
    auto started = recording_.Start(StartRequest("rec", fps), size, camera::Camera(), true, "9.9", kStart);
    ASSERT_TRUE(started) << started.error();
  }

  // byte_count is the size announced to the recorder for its queue, three for "png"; it is not
  // measured from the encoder. The 7 is the rendered frame number.
  mcp::Recording::Result CaptureAt(int64_t now, Encoder encoder = Bytes("png"), uint64_t byte_count = 3) {
    return recording_.CaptureWithEncoder(std::move(encoder), byte_count, 7, state_, now);
  }

  json Storyboard() const { return json::parse(ReadText(folder_ / "rec" / "storyboard.json")); }

  // Every line has to be a whole JSON value, as parse throws on a torn one.
  std::vector<json> InputLines() const {
    std::vector<json> lines;
    std::istringstream text(ReadText(folder_ / "rec" / "inputs.jsonl"));
    for (std::string line; std::getline(text, line);) lines.push_back(json::parse(line));
    return lines;
  }

  std::vector<int64_t> Durations() const {
    std::vector<int64_t> durations;
    for (const json& frame : Storyboard()["frames"]) durations.push_back(frame["duration_ms"]);
    return durations;
  }

  std::filesystem::path folder_;
  mcp::InteractionState state_{.active_tool = "Rectangle",
                               .selection_count = 2,
                               .measurement_label = "Dimensions",
                               .measurement_text = "1m, 2m",
                               .copy_mode = true,
                               .inference_lock = "On Red Axis"};
  // Held by pointer so that TearDown can destroy the recorder, and with it wait for the writers,
  // while the folder still exists.
  std::unique_ptr<mcp::Recording> owned_ = std::make_unique<mcp::Recording>();
  mcp::Recording& recording_ = *owned_;
};

TEST_F(RecordingTest, StartRefusesWhatItCannotRecord) {
  // Even an empty directory counts as taken, so frames of two recordings cannot mix.
  std::filesystem::create_directories(folder_ / "taken");
  const struct {
    const char* directory;
    int32_t fps;
    cgmath::Size<int> size;
    std::string error;
  } cases[] = {
      {"a", 0, {640, 480}, "recording requires valid dimensions and FPS from 1 to 60"},
      {"b", 61, {640, 480}, "recording requires valid dimensions and FPS from 1 to 60"},
      {"c", 10, {0, 480}, "recording requires valid dimensions and FPS from 1 to 60"},
      {"d", 10, {640, -1}, "recording requires valid dimensions and FPS from 1 to 60"},
      {"taken", 10, {640, 480}, "recording requires a new output directory: " + (folder_ / "taken").string()},
  };
  // One recorder goes through all the refusals, which shows that a refused start leaves it idle
  // and ready for the next.
  for (const auto& c : cases) {
    const auto started = recording_.Start(StartRequest(c.directory, c.fps), c.size, camera::Camera(), true, "", 0);
    ASSERT_FALSE(started) << c.directory;
    EXPECT_EQ(started.error(), c.error) << c.directory;
    EXPECT_FALSE(recording_.IsActive());
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "taken"));

  // Both ends of the FPS range are accepted, here with the smallest picture of one pixel.
  for (const int32_t fps : {1, 60}) {
    mcp::Recording recording;
    const std::string name = "fps" + std::to_string(fps);
    EXPECT_TRUE(recording.Start(StartRequest(name, fps), {1, 1}, camera::Camera(), true, "", 0)) << fps;
    EXPECT_TRUE(recording.Stop(0)) << fps;
  }
}

TEST_F(RecordingTest, ASecondStartLeavesTheRunningRecordingAlone) {
  Start();
  ASSERT_TRUE(CaptureAt(kStart));
  // A refused frame takes no number.
  EXPECT_EQ(CaptureAt(kStart + 1, Encoder()).error(), "recording frame has no encoder");
  const auto second = recording_.Start(StartRequest("other"), {640, 480}, camera::Camera(), true, "", kStart + 5);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "a recording is already active");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "other"));
  // One frame, since the refused one was not counted, and 50 ms from the first start; had the
  // refused start at +5 reset the clock, this would read 45.
  const mcp::RecordingStatus status = recording_.GetStatus(kStart + 50);
  EXPECT_TRUE(status.active);
  EXPECT_EQ(status.frames, 1u);
  EXPECT_EQ(status.duration_ms, 50);
  EXPECT_TRUE(recording_.Stop(kStart + 100));
}

TEST_F(RecordingTest, AnIdleRecorderRecordsNothing) {
  const mcp::InputEvent move{.kind = mcp::InputEventKind::kMove, .x = 4, .y = 5};
  // The first round meets a recorder that has not started yet, the second one that has stopped;
  // both must answer alike.
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(recording_.FrameDue(kStart));
    EXPECT_EQ(CaptureAt(kStart).error(), "no recording is active");
    EXPECT_EQ(recording_.Capture({1, 2}, 1, state_, kStart).error(), "no recording is active");
    EXPECT_EQ(recording_.Mark(mcp::ToolRequest{}, kStart).error(), "no recording is active");
    EXPECT_EQ(recording_.Stop(kStart).error(), "no recording is active");
    // Logging input while idle succeeds and writes nothing, so callers can pass every event on
    // without asking whether a recording runs.
    EXPECT_TRUE(recording_.LogInput(move, nullptr, kStart));
    // The second round runs after a recording stopped.
    if (round == 0) {
      Start();
      ASSERT_TRUE(recording_.Stop(kStart + 10));
    }
  }
  // The log belongs to the recording between the rounds; the move sent after its end must not be
  // added to it.
  EXPECT_TRUE(InputLines().empty());
  EXPECT_EQ(Storyboard()["frames"], json::array());
  // The length freezes at the stop, at 10 ms, however late the status is asked for.
  EXPECT_EQ(recording_.GetStatus(kStart + 500).duration_ms, 10);
}

TEST_F(RecordingTest, ResolvesTheDirectoryAndWritesTheStoryboardsHeader) {
  const struct {
    std::string name;
    std::string title;
    cgmath::Size<int> size;
    std::string shown_title;
    int shown_width;
  } cases[] = {
      {"deep/er/../nested", "", {320, 200}, "QUARVEL / EXPLAINER", 480},
      {"wide/", "Drawing a box", {1280, 720}, "Drawing a box", 1280},
  };
  const std::filesystem::path previous = std::filesystem::current_path();
  // The requests below give relative paths, so the working directory decides where they land. It
  // is put back at the end because it belongs to the whole process.
  std::filesystem::current_path(folder_);
  camera::Camera camera;
  camera.SetPerspective(false);
  camera.SetFieldOfView(30);
  for (const auto& c : cases) {
    mcp::ToolRequest request = StartRequest(c.name, 25, c.title);
    // Replaces the absolute path that StartRequest has set.
    request.output_directory = c.name;
    mcp::Recording recording;
    ASSERT_TRUE(recording.Start(request, c.size, camera, false, "1.2.3", kStart)) << c.name;
    // The expected path is worked out from the text alone: "deep/er/../nested" becomes
    // "deep/nested". "wide/" ends in a separator and so has no file name, and parent_path then
    // drops the separator.
    const std::filesystem::path absolute = (folder_ / c.name).lexically_normal();
    const std::filesystem::path directory = absolute.has_filename() ? absolute : absolute.parent_path();
    const mcp::RecordingStatus status = recording.GetStatus(kStart);
    EXPECT_EQ(status.output_directory, directory.string());
    EXPECT_EQ(status.storyboard, (directory / "storyboard.json").string());
    EXPECT_EQ(status.input_log, (directory / "inputs.jsonl").string());
    EXPECT_EQ(status.fps, 25);
    ASSERT_TRUE(recording.Stop(kStart + 1234));
    EXPECT_EQ(recording.GetStatus(kStart + 5000).duration_ms, 1234);

    const json storyboard = json::parse(ReadText(directory / "storyboard.json"));
    // An empty title is replaced by a default one.
    EXPECT_EQ(storyboard["title"], c.shown_title);
    // The storyboard's width is not the capture's: 320 is raised to 480, while 1280 stays.
    // capture_size below keeps the true size.
    EXPECT_EQ(storyboard["width"], c.shown_width);
    EXPECT_EQ(storyboard["capture_size"], (json{{"width", c.size.width}, {"height", c.size.height}}));
    EXPECT_EQ(storyboard["view_height"], c.size.height);
    EXPECT_EQ(storyboard["fps"], 25);
    EXPECT_EQ(storyboard["include_interface"], false);
    EXPECT_EQ(storyboard["build"], "1.2.3");
    EXPECT_EQ(storyboard["duration_ms"], 1234);
    EXPECT_EQ(storyboard["error"], "");
    EXPECT_EQ(storyboard["frames"], json::array());
    EXPECT_EQ(storyboard["markers"], json::array());
    EXPECT_EQ(storyboard["camera"]["perspective"], false);
    EXPECT_EQ(storyboard["camera"]["fieldOfView"], 30.0);
    EXPECT_EQ(storyboard["camera"]["eye"].size(), 3u);
    EXPECT_EQ(storyboard["camera"]["up"], json::array({0.0, 0.0, 1.0}));
    EXPECT_TRUE(std::filesystem::is_regular_file(directory / "inputs.jsonl"));
  }
  std::filesystem::current_path(previous);
}

TEST_F(RecordingTest, FramesFallDueOnTheirSlotsAndAfterInputAndMarks) {
  Start(10);
  const mcp::InputEvent move{.kind = mcp::InputEventKind::kMove};
  // At 10 FPS the slots lie 100 ms apart from the start, and a frame falls due 4 ms before its
  // slot, so 1096 serves the slot at 1100. Input and marks make a frame due at once, and capturing
  // it does not use up the next slot: after two such frames at 1395, the slot at 1400 still falls
  // due at 1396. The rows depend on those before them and must keep their order.
  const struct {
    int64_t now;
    bool due;
    Then then;
  } steps[] = {
      // Due at once after the start.
      {kStart, true, Then::kCapture},
      {1095, false, Then::kNothing},
      {1096, true, Then::kNothing},
      // A late frame skips the slots it missed: the next falls due at 1396.
      {1350, true, Then::kCapture},
      {1395, false, Then::kInput},
      {1395, true, Then::kCapture},
      {1395, false, Then::kMark},
      {1395, true, Then::kCapture},
      {1395, false, Then::kNothing},
      {1396, true, Then::kNothing},
  };
  for (const auto& step : steps) {
    // Asking does not change the schedule; only a capture takes the frame off it, so a row may ask
    // and do nothing.
    EXPECT_EQ(recording_.FrameDue(step.now), step.due) << step.now;
    switch (step.then) {
      case Then::kCapture:
        ASSERT_TRUE(CaptureAt(step.now));
        break;
      case Then::kInput:
        ASSERT_TRUE(recording_.LogInput(move, nullptr, step.now));
        break;
      case Then::kMark:
        ASSERT_TRUE(recording_.Mark(mcp::ToolRequest{}, step.now));
        break;
      case Then::kNothing:
        break;
    }
  }
}

TEST(RecordingDurations, NominalDurationsAreWholeTensByFps) {
  // Rounded to the nearest ten: 1000 / 60 is 16.7 and gives 20, 1000 / 15 is 66.7 and gives 70,
  // 1000 / 7 is 142.9 and gives 140.
  const std::pair<int32_t, int64_t> cases[] = {{60, 20}, {30, 30},  {25, 40}, {24, 40}, {15, 70},
                                               {12, 80}, {10, 100}, {7, 140}, {1, 1000}};
  for (const auto& [fps, duration] : cases) EXPECT_EQ(mcp::NominalFrameDurationMs(fps), duration) << fps;
}

TEST_F(RecordingTest, SettledDurationsFollowTheClockInWholeTens) {
  // The moments are rounded, not the gaps. Offsets 0, 130, 206 and 300 become 0, 130, 210 and 300,
  // which leaves 130, 80 and 90. The last frame lasts until the stop, and no frame gets less than
  // 10 ms.
  const struct {
    std::vector<int64_t> captures;
    int64_t stop;
    std::vector<int64_t> durations;
  } cases[] = {
      {{1000, 1130, 1206}, 1300, {130, 80, 90}},
      // A frame forced 3 ms after another still lasts 10 ms.
      {{1000, 1003}, 1003, {10, 10}},
      {{1000}, 2234, {1230}},
      // Rounding does not accumulate: 33 ms steps settle at 30, 40, 30 ...
      {{1000, 1033, 1066, 1099, 1132}, 1165, {30, 40, 30, 30, 40}},
  };
  int run = 0;
  for (const auto& c : cases) {
    mcp::Recording recording;
    const std::string name = "run" + std::to_string(run++);
    // The nominal duration at 30 FPS is 30 ms, yet a single frame held until 2234 lasts 1230: the
    // clock decides, not the rate.
    ASSERT_TRUE(recording.Start(StartRequest(name, 30), {64, 64}, camera::Camera(), true, "", kStart));
    for (const int64_t now : c.captures) ASSERT_TRUE(recording.CaptureWithEncoder(Bytes("x"), 1, 0, state_, now));
    ASSERT_TRUE(recording.Stop(c.stop));
    const json storyboard = json::parse(ReadText(folder_ / name / "storyboard.json"));
    std::vector<int64_t> durations;
    for (const json& frame : storyboard["frames"]) durations.push_back(frame["duration_ms"]);
    EXPECT_EQ(durations, c.durations) << name;
  }
}

TEST_F(RecordingTest, FrameRecordsCarryTheLatestMarkInputAndInteractionState) {
  Start(10);
  // The same request is changed and sent again further down, so fields that are not set anew carry
  // over.
  mcp::ToolRequest mark;
  mark.caption = "Draw the base";
  mark.label = "Step 1";
  mark.duration_ms = 2000;
  ASSERT_TRUE(recording_.Mark(mark, 1100));
  ASSERT_TRUE(recording_.LogInput({.kind = mcp::InputEventKind::kButtonDown,
                                   .x = 12,
                                   .y = 34,
                                   .button = mcp::kButtonLeft,
                                   .modifiers = mcp::kHeldLeftButton | mcp::kHeldShift},
                                  nullptr, 1150));
  // Takes a finished picture, where CaptureAt hands over an encoder; both must end up as a file
  // with the same content.
  ASSERT_TRUE(recording_.Capture({'p', 'n', 'g'}, 41, state_, 1200));
  mark.caption = "Push it up";
  mark.label = "";
  // Without this the left click would stay on the frames after the mark.
  mark.clear_keys = true;
  mark.duration_ms = 0;
  ASSERT_TRUE(recording_.Mark(mark, 1300));
  ASSERT_TRUE(CaptureAt(1300));
  ASSERT_TRUE(recording_.Stop(1500));

  const json storyboard = Storyboard();
  EXPECT_EQ(storyboard["markers"],
            json::parse(R"([{"caption": "Draw the base", "duration_ms": 2000, "label": "Step 1", "timestamp_ms": 100},
                            {"caption": "Push it up", "duration_ms": 0, "label": "", "timestamp_ms": 300}])"));
  const json& frames = storyboard["frames"];
  ASSERT_EQ(frames.size(), 2u);
  // Times are offsets from the start: captured at 1200, so 200, and lasting 100 until the next
  // frame at 1300. The mark's own 2,000 ms stays in the marker and does not stretch the frame. Of
  // the held bits the pointer keeps the left button's 16 and drops shift, and the measurement's
  // label is not written.
  EXPECT_EQ(frames[0], json::parse(R"({
      "caption": "Draw the base", "duration_ms": 100, "image": "frame-000000.png", "keys": ["left click"],
      "label": "Step 1", "pointer": {"buttons": 16, "kind": "mouse_down", "x": 12.0, "y": 34.0},
      "rendered_frame": 41, "timestamp_ms": 200,
      "state": {"active_tool": "Rectangle", "copy_mode": true, "inference_lock": "On Red Axis",
                "measurement_text": "1m, 2m", "selection_count": 2}})"));
  // A mark turns the pointer back into a plain move and may clear the keys.
  EXPECT_EQ(frames[1]["caption"], "Push it up");
  EXPECT_EQ(frames[1]["label"], "");
  EXPECT_EQ(frames[1]["keys"], json::array());
  EXPECT_EQ(frames[1]["pointer"]["kind"], "mouse_move");
  EXPECT_EQ(frames[1]["image"], "frame-000001.png");
  EXPECT_EQ(ReadText(folder_ / "rec" / "frame-000000.png"), "png");
  EXPECT_EQ(ReadText(folder_ / "rec" / "frame-000001.png"), "png");
}

TEST_F(RecordingTest, LogsEveryInputEventAndDescribesTheLatestAction) {
  Start(10);
  using Kind = mcp::InputEventKind;
  using mcp::KeyCode;
  // All rows go into one recording, so the keys column shows what is left from earlier rows too.
  // Releasing a button or key keeps the text of its press. Any sideways scroll outweighs a
  // vertical one, and a scroll of zero reads as up. Typed characters join up while the command
  // token stays the same: "h", "hé", "hé😀", then "x" under the next token. 0.1f is logged as
  // 0.10000000149011612, the float's exact value widened to double and printed.
  const struct {
    mcp::InputEvent event;
    // Becomes command_token; nullopt stands for input that came without a tool call, and its line
    // has no token.
    std::optional<uint64_t> sequence;
    const char* line;  // without "timestamp_ms"
    std::vector<std::string> keys;
  } cases[] = {
      {{.kind = Kind::kMove, .x = 0.1f, .y = 20.25f},
       3,
       R"({"command_token": 3, "kind": "mouse_move", "modifiers": 0, "x": 0.10000000149011612, "y": 20.25})",
       {}},
      {{.kind = Kind::kButtonDown, .x = 1, .y = 2, .button = mcp::kButtonLeft, .modifiers = 16},
       4,
       R"({"button": "left", "command_token": 4, "kind": "mouse_down", "modifiers": 16, "x": 1.0, "y": 2.0})",
       {"left click"}},
      {{.kind = Kind::kButtonUp, .x = 1, .y = 2, .button = mcp::kButtonLeft},
       4,
       R"({"button": "left", "command_token": 4, "kind": "mouse_up", "modifiers": 0, "x": 1.0, "y": 2.0})",
       {"left click"}},
      {{.kind = Kind::kButtonDown, .button = mcp::kButtonRight, .modifiers = 32},
       std::nullopt,
       R"({"button": "right", "kind": "mouse_down", "modifiers": 32, "x": 0.0, "y": 0.0})",
       {"right click"}},
      {{.kind = Kind::kScroll, .scroll_y = -3},
       5,
       R"({"command_token": 5, "kind": "mouse_scroll", "modifiers": 0, "scroll_x": 0.0, "scroll_y": -3.0,
           "x": 0.0, "y": 0.0})",
       {"scroll down"}},
      {{.kind = Kind::kScroll, .scroll_x = 5, .scroll_y = 2},
       5,
       R"({"command_token": 5, "kind": "mouse_scroll", "modifiers": 0, "scroll_x": 5.0, "scroll_y": 2.0,
           "x": 0.0, "y": 0.0})",
       {"scroll sideways"}},
      {{.kind = Kind::kScroll},
       5,
       R"({"command_token": 5, "kind": "mouse_scroll", "modifiers": 0, "scroll_x": 0.0, "scroll_y": 0.0,
           "x": 0.0, "y": 0.0})",
       {"scroll up"}},
      {{.kind = Kind::kKeyDown, .key = KeyCode::kZ, .modifiers = mcp::kHeldControl},
       6,
       R"({"command_token": 6, "key": "Z", "kind": "key_down", "modifiers": 2, "x": 0.0, "y": 0.0})",
       {"Ctrl + Z"}},
      {{.kind = Kind::kKeyUp, .key = KeyCode::kZ, .modifiers = mcp::kHeldControl},
       6,
       R"({"command_token": 6, "key": "Z", "kind": "key_up", "modifiers": 2, "x": 0.0, "y": 0.0})",
       {"Ctrl + Z"}},
      {{.kind = Kind::kKeyDown, .key = KeyCode::kShift, .modifiers = mcp::kHeldShift | mcp::kHeldControl},
       7,
       R"({"command_token": 7, "key": "Shift", "kind": "key_down", "modifiers": 3, "x": 0.0, "y": 0.0})",
       {"Ctrl + Shift"}},
      {{.kind = Kind::kKeyDown, .key = KeyCode::kA, .modifiers = 15},
       7,
       R"({"command_token": 7, "key": "A", "kind": "key_down", "modifiers": 15, "x": 0.0, "y": 0.0})",
       {"Ctrl + Shift + Alt + Super + A"}},
      {{.kind = Kind::kKeyDown, .key = static_cast<KeyCode>(85)},
       8,
       R"({"command_token": 8, "key": "F6", "kind": "key_down", "modifiers": 0, "x": 0.0, "y": 0.0})",
       {"F6"}},
      {{.kind = Kind::kChar, .character = 'h'},
       9,
       R"({"codepoint": 104, "command_token": 9, "kind": "character", "modifiers": 0, "text": "h", "x": 0.0,
           "y": 0.0})",
       {"h"}},
      {{.kind = Kind::kChar, .character = 0xE9},
       9,
       R"({"codepoint": 233, "command_token": 9, "kind": "character", "modifiers": 0, "text": "é", "x": 0.0,
           "y": 0.0})",
       {"hé"}},
      {{.kind = Kind::kChar, .character = 0x1F600},
       9,
       R"({"codepoint": 128512, "command_token": 9, "kind": "character", "modifiers": 0, "text": "😀", "x": 0.0,
           "y": 0.0})",
       {"hé😀"}},
      // The next call's typing starts a new text.
      {{.kind = Kind::kChar, .character = 'x'},
       10,
       R"({"codepoint": 120, "command_token": 10, "kind": "character", "modifiers": 0, "text": "x", "x": 0.0,
           "y": 0.0})",
       {"x"}},
      {{.kind = Kind::kChar, .character = 0x20AC},
       std::nullopt,
       R"({"codepoint": 8364, "kind": "character", "modifiers": 0, "text": "€", "x": 0.0, "y": 0.0})",
       {"€"}},
  };
  int64_t now = kStart;
  for (const auto& c : cases) {
    mcp::ToolRequest request;
    request.sequence = c.sequence.value_or(0);
    // A null request marks input from outside a tool call. The clock moves 1 ms per event, so each
    // line gets its own timestamp.
    ASSERT_TRUE(recording_.LogInput(c.event, c.sequence ? &request : nullptr, ++now));
    ASSERT_TRUE(recording_.FrameDue(now));
    // One frame after every event, so frame i shows the state that event i left behind.
    ASSERT_TRUE(CaptureAt(now));
  }
  ASSERT_TRUE(recording_.Stop(now));

  const std::vector<json> lines = InputLines();
  const json frames = Storyboard()["frames"];
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); ++i) {
    json expected = json::parse(cases[i].line);
    // The clock is advanced before logging, so the first event lies 1 ms after the start.
    expected["timestamp_ms"] = static_cast<int64_t>(i + 1);
    EXPECT_EQ(lines[i], expected) << i;
    EXPECT_EQ(frames[i]["keys"], json(cases[i].keys)) << i;
    EXPECT_EQ(frames[i]["pointer"]["kind"], expected["kind"]) << i;
    // 112 is 16 + 32 + 64, the bits for held buttons. A left press with 16 keeps 16, while Ctrl +
    // Z with 2 gives 0.
    EXPECT_EQ(frames[i]["pointer"]["buttons"], cases[i].event.modifiers & 112) << i;
  }
  // Text is written as UTF-8, not escaped, one compact line per event.
  EXPECT_NE(ReadText(folder_ / "rec" / "inputs.jsonl").find("\"text\":\"é\""), std::string::npos);
}

TEST(RecordingKeys, DisplayNames) {
  // The codes fall into runs with gaps between them, and the cases sit on the edges: 30 is A, 30 +
  // 25 = 55 is Z, and 56 is already unknown. In the same way 80 is F1, 91 is F12 and 92 is
  // unknown.
  const std::pair<uint32_t, const char*> cases[] = {
      {1, "Space"},      {2, "'"},
      {3, ","},          {6, "/"},
      {10, "\\"},        {12, "`"},
      {20, "0"},         {29, "9"},
      {30, "A"},         {55, "Z"},
      {60, "Esc"},       {61, "Enter"},
      {63, "Backspace"}, {66, "Right arrow"},
      {69, "Up arrow"},  {70, "Page Up"},
      {71, "Page Down"}, {73, "End"},
      {80, "F1"},        {85, "F6"},
      {91, "F12"},       {100, "Shift"},
      {101, "Ctrl"},     {102, "Alt"},
      {103, "Super"},    {0, "Unknown"},
      {13, "Unknown"},   {56, "Unknown"},
      {74, "Unknown"},   {92, "Unknown"},
      {104, "Unknown"},  {0xFFFFFFFF, "Unknown"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(mcp::KeyDisplayName(code), name) << code;
}

TEST_F(RecordingTest, AFailedFrameLosesItsRecordAndItsTimeGoesToANeighbour) {
  // Three ways to fail: an error returned, a standard exception whose text is passed on, and a
  // thrown int that has no text and is reported as an unknown error. An error returned reads
  // "could not encode", a throw "could not write".
  const Encoder refuses = [] { return std::expected<std::vector<uint8_t>, std::string>(std::unexpected("no memory")); };
  const Encoder throws = []() -> std::expected<std::vector<uint8_t>, std::string> {
    throw std::runtime_error("disk gone");
  };
  const Encoder throws_other = []() -> std::expected<std::vector<uint8_t>, std::string> { throw 42; };
  const struct {
    const char* name;
    Encoder failing;
    std::vector<size_t> failed;
    std::string error;
    // The frames left and their durations.
    std::vector<std::string> images;
    // Frames lie at 0, 100 and 200 and the stop at 300. A lost frame's time goes to the one before
    // it, so without frame 1, frame 0 lasts 200. When the first is lost nothing precedes it, and
    // frame 1 starts at 0 and lasts 200. With both ends lost, the middle one fills all 300.
    std::vector<int64_t> durations;
  } cases[] = {
      {"middle",
       refuses,
       {1},
       "could not encode recording frame: no memory",
       {"frame-000000.png", "frame-000002.png"},
       {200, 100}},
      {"first",
       throws,
       {0},
       "could not write recording frame: disk gone",
       {"frame-000001.png", "frame-000002.png"},
       {200, 100}},
      {"last",
       throws_other,
       {2},
       "could not write recording frame: unknown error",
       {"frame-000000.png", "frame-000001.png"},
       {100, 200}},
      {"two", refuses, {0, 2}, "could not encode recording frame: no memory", {"frame-000001.png"}, {300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared outside the block of the gate, so that if an assertion leaves the test early the
    // gate opens before this destructor waits for its writers.
    mcp::Recording recording;
    ASSERT_TRUE(recording.Start(StartRequest(c.name), {64, 64}, camera::Camera(), true, "", kStart));
    {
      // The failures show only once all three frames are queued.
      Gate gate;
      for (size_t i = 0; i < 3; ++i) {
        const bool fails = std::ranges::find(c.failed, i) != c.failed.end();
        // Only the failing encoders are held. Were they free to run, the failure could be noticed
        // early and a later capture in this loop would be refused.
        const Encoder encoder = fails ? gate.Hold(c.failing) : Bytes("ok");
        ASSERT_TRUE(recording.CaptureWithEncoder(encoder, 1, i, state_, kStart + 100 * static_cast<int64_t>(i)));
      }
      gate.Open();
      // A frame too large to share the pool waits for the writers, then meets the failure like every later one.
      const auto later = recording.CaptureWithEncoder(Bytes("late"), uint64_t{1} << 30, 3, state_, kStart + 300);
      ASSERT_FALSE(later);
      EXPECT_EQ(later.error(), c.error);
      // The first failure sticks: a small frame that could be queued at once is refused with the
      // same message.
      EXPECT_EQ(recording.CaptureWithEncoder(Bytes("later"), 1, 4, state_, kStart + 300).error(), c.error);
    }
    // Stop reports the failure but still ends the recording and writes the storyboard, which is
    // read below.
    const auto stopped = recording.Stop(kStart + 300);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), c.error);
    const mcp::RecordingStatus status = recording.GetStatus(kStart + 300);
    EXPECT_FALSE(status.active);
    // Counts the frames that are left, not those that were queued.
    EXPECT_EQ(status.frames, c.images.size());
    EXPECT_EQ(status.error, c.error);

    const std::filesystem::path directory = folder_ / c.name;
    const json storyboard = json::parse(ReadText(directory / "storyboard.json"));
    EXPECT_EQ(storyboard["error"], c.error);
    std::vector<std::string> images;
    std::vector<int64_t> durations;
    for (const json& frame : storyboard["frames"]) {
      images.push_back(frame["image"]);
      durations.push_back(frame["duration_ms"]);
    }
    EXPECT_EQ(images, c.images);
    EXPECT_EQ(durations, c.durations);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      files.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order, so both lists are sorted before they are compared.
    std::ranges::sort(files);
    std::vector<std::string> expected = c.images;
    expected.insert(expected.end(), {"inputs.jsonl", "storyboard.json"});
    std::ranges::sort(expected);
    EXPECT_EQ(files, expected) << "no .part file and no failed frame stays";
  }
}

TEST_F(RecordingTest, TheThirteenthPendingFrameWaitsForAWriter) {
  Start(30);
  Gate gate;
  int64_t now = kStart;
  // Twelve captures return although none of their frames can be finished, so up to here a capture
  // does not wait for a writer.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(CaptureAt(now++, gate.Hold(Bytes("slow"))));
  // Runs on its own thread because it is expected to block. The check that follows must not leave
  // the test: the future is destroyed before the gate, and its destructor waits for the capture,
  // which would wait for the gate. Until get returns, this thread leaves now and the recorder
  // alone.
  auto thirteenth = std::async(std::launch::async, [&] { return CaptureAt(now, Bytes("quick")); });
  // Nothing can finish while the gate is shut, so a capture that came back would have skipped the wait.
  EXPECT_EQ(thirteenth.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  // Frees the writers, which makes room for the waiting capture.
  gate.Open();
  ASSERT_TRUE(thirteenth.get());
  ASSERT_TRUE(recording_.Stop(now + 100));
  EXPECT_EQ(Storyboard()["frames"].size(), 13u);
  // The last held frame and the one that waited keep their numbers in order of capture.
  EXPECT_EQ(ReadText(folder_ / "rec" / "frame-000011.png"), "slow");
  EXPECT_EQ(ReadText(folder_ / "rec" / "frame-000012.png"), "quick");
}

TEST_F(RecordingTest, AClosingNoteReachesTheStoryboardAndANewRecordingStartsAfresh) {
  Start();
  ASSERT_TRUE(CaptureAt(kStart));
  // Has to come before Stop, which writes the note into the storyboard. A note alone does not make
  // Stop fail.
  recording_.SetError("application closed before recording_stop");
  ASSERT_TRUE(recording_.Stop(kStart + 40));
  EXPECT_EQ(Storyboard()["error"], "application closed before recording_stop");
  EXPECT_EQ(recording_.Mark(mcp::ToolRequest{}, kStart + 50).error(), "no recording is active");

  // The same recorder starts again in another folder, as the first one now exists. Its count,
  // error and frame numbers begin anew, and the earlier files stay as they were.
  ASSERT_TRUE(recording_.Start(StartRequest("again"), {64, 64}, camera::Camera(), true, "", kStart + 60));
  const mcp::RecordingStatus status = recording_.GetStatus(kStart + 60);
  EXPECT_EQ(status.frames, 0u);
  EXPECT_EQ(status.error, "");
  ASSERT_TRUE(CaptureAt(kStart + 60, Bytes("second")));
  ASSERT_TRUE(recording_.Stop(kStart + 70));
  EXPECT_EQ(ReadText(folder_ / "again" / "frame-000000.png"), "second");
  EXPECT_EQ(ReadText(folder_ / "rec" / "frame-000000.png"), "png");
}

TEST_F(RecordingTest, AStoryboardThatCannotBeWrittenEndsTheRecordingWithTheReason) {
  Start();
  ASSERT_TRUE(CaptureAt(kStart));
  // A folder in the storyboard's place: the write fails without touching it and leaves no temporary file.
  std::filesystem::create_directory(folder_ / "rec" / "storyboard.json");
  // Fails at the very last step, after the frame has been written.
  const auto stopped = recording_.Stop(kStart + 100);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), "could not finalize recording artifacts");
  // A failed stop still ends the recording, so the recorder does not stay stuck in a state that
  // cannot be left.
  EXPECT_FALSE(recording_.IsActive());
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "rec" / "storyboard.json"));
  // A temporary file left from the failed write would make this four.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_ / "rec")) ++entries;
  EXPECT_EQ(entries, 3u) << "the frame, the input log and the folder";
}

TEST_F(RecordingTest, AnInputLogThatCannotGrowEndsTheRecordingWithItsStoryboard) {
  Start();
  ASSERT_TRUE(CaptureAt(kStart));
  // Files of this process may not grow past 2 KiB for a while, as on a full disk.
  constexpr rlim_t kLimit = 2048;
  // By default this signal ends the process when a file reaches the limit. Ignored, the write
  // fails with an error instead, which the recorder can report.
  const auto previous_signal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again without special rights.
  rlimit limited = previous;
  limited.rlim_cur = kLimit;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  std::optional<std::string> failure;
  // A logged move takes about 70 bytes, so some thirty reach 2 KiB; 200 is a bound that ends the
  // loop if no write fails.
  for (int i = 0; i < 200 && !failure; ++i) {
    const mcp::InputEvent move{.kind = mcp::InputEventKind::kMove, .x = static_cast<float>(i), .y = 1};
    if (auto logged = recording_.LogInput(move, nullptr, kStart + 1); !logged) failure = logged.error();
  }
  // Put back before any further assertion, so that a failure cannot leave the limit on for later
  // tests, and before Stop, which has to write the storyboard.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previous_signal);

  ASSERT_EQ(failure, "could not write recording input log");
  // What the bridge does then.
  recording_.SetError(*failure);
  const auto stopped = recording_.Stop(kStart + 100);
  ASSERT_FALSE(stopped);
  // The noted reason comes first, followed by the failure to finish the files.
  EXPECT_EQ(stopped.error(), "could not write recording input log; could not finalize recording artifacts");
  // The storyboard is written all the same and carries the first reason alone, and the frame
  // captured before the failure is still listed.
  EXPECT_EQ(Storyboard()["error"], "could not write recording input log");
  EXPECT_EQ(Storyboard()["frames"].size(), 1u);
}

}  // namespace
