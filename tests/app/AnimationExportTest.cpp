// Animation export: the options check, the plan's frames and delays, and the recorder driving the session's scene
// playback on its own clock, its GIF decoded back by stb.
#include <stb_image.h>

#include <cstdlib>
#include <memory>

#include "HostFixture.h"
#include "app/ActionApplication.h"
#include "app/AnimationRecorder.h"
#include "app/FileDialogCompletion.h"
#include "foundation/files/WholeFile.h"

namespace app::host_test {
namespace {

// Size and rate are checked before the number of scenes: the case with 31 frames per second and
// one scene breaks both rules and gets the size message. The hold lasts the pause times the rate,
// so 2 s at 10 frames per second make 20 frames, while a pause of 0 still holds one frame.
TEST(AnimationPlanTest, OptionsAreCheckedInOrderAndThePauseHoldsTheFirstScene) {
  const model::SceneTransition one_second{.glide_time = 1, .second_duration = 1};
  const std::string sizes = "Animation sizes must be between 1 and 1920 pixels, at 5 to 30 frames per second.";
  const std::string scenes = "Add at least two scenes to export an animation.";
  const struct {
    AnimationExportOptions options;
    uint64_t scene_count;
    double pause;
    std::expected<uint64_t, std::string> hold_frames;
  } cases[] = {
      {{1920, 1, 5}, 2, 1, 5},
      {{1, 1920, 30}, 9, 1, 30},
      {{10, 10, 10}, 2, 0, 1},
      {{10, 10, 10}, 2, 2, 20},
      {{0, 1, 10}, 2, 1, std::unexpected(sizes)},
      {{1, 1921, 10}, 2, 1, std::unexpected(sizes)},
      {{1, 1, 4}, 2, 1, std::unexpected(sizes)},
      {{1, 1, 31}, 1, 1, std::unexpected(sizes)},
      {{1, 1, 30}, 1, 1, std::unexpected(scenes)},
  };
  for (const auto& c : cases) {
    model::SceneTransition transition = one_second;
    transition.second_duration = c.pause;
    const auto plan = ValidateAnimationOptions(c.options, c.scene_count, transition);
    // Reduces the plan to its hold length, so that accepted and refused options go through the
    // same comparison.
    const std::expected<uint64_t, std::string> hold =
        plan ? std::expected<uint64_t, std::string>(plan->hold_frames) : std::unexpected(plan.error());
    EXPECT_EQ(hold, c.hold_frames) << c.options.width << "x" << c.options.height << "@" << c.options.frames_per_second;
  }
}

// Delays are whole hundredths of a second, as GIF stores them, so most rates need uneven ones. At
// 30 frames per second the frames end at 3.33, 6.67 and 10 hundredths, rounded to 3, 7 and 10,
// which gives delays of 3, 4 and 3.
TEST(AnimationPlanTest, DelaysAddUpExactlyAndTheHoldIgnoresThePlayback) {
  const struct {
    int32_t frames_per_second;
    std::vector<int32_t> delays;
  } cases[] = {{30, {3, 4, 3, 3, 4, 3}}, {20, {5, 5, 5, 5}}, {15, {7, 6, 7, 7, 6, 7}}};
  for (const auto& [fps, delays] : cases) {
    auto plan = ValidateAnimationOptions({8, 8, fps}, 2, {.second_duration = 1});
    // A pause of 1 s holds at least 15 frames at these rates, more than the six steps of the
    // longest list, so every step below falls within the hold.
    ASSERT_TRUE(plan.has_value());
    for (const int32_t delay : delays) {
      // Nothing plays during the hold: no matter.
      ASSERT_TRUE(std::holds_alternative<AnimationFrame>(StepAnimationPlan(*plan, {})));
      EXPECT_EQ(plan->frame_delay, delay) << fps;
    }
    // The plan's clock moves by exact frame times: six frames at 15 per second take 400 ms, which
    // is also the sum of 7, 6, 7, 7, 6 and 7 hundredths.
    EXPECT_EQ(plan->Now() - plan->start, std::chrono::nanoseconds(static_cast<int64_t>(delays.size() * 1e9 / fps)));
  }
}

TEST(AnimationPlanTest, ThePlaybackEndsTheRecordingWhenItIsBackOrStopped) {
  auto plan = *ValidateAnimationOptions({8, 8, 10}, 2, {.second_duration = 0});
  const PlaybackState at_first{.playing = true, .gliding = true, .scene = 0};
  const PlaybackState away{.playing = true, .gliding = true, .scene = 1};
  const PlaybackState rested{.playing = true, .gliding = false, .scene = 0};
  // Captures the plan by reference, so every call moves the same recording on and the order of the
  // calls below matters.
  const auto step = [&plan](const PlaybackState& playback) { return StepAnimationPlan(plan, playback); };
  EXPECT_TRUE(std::holds_alternative<AnimationFrame>(step({})));  // the one hold frame
  EXPECT_TRUE(std::holds_alternative<AnimationFrame>(step(at_first)));
  EXPECT_TRUE(std::holds_alternative<AnimationFrame>(step(away)));
  EXPECT_TRUE(std::holds_alternative<AnimationFrame>(step(at_first)));  // gliding back in
  EXPECT_TRUE(std::holds_alternative<AnimationFrame>(step(at_first)));
  // Being back at scene 0 is not enough while the camera still glides; the recording ends once it
  // rests there. This last step adds no frame, which leaves the hold frame and four played ones.
  EXPECT_TRUE(std::holds_alternative<AnimationFinished>(step(rested)));
  EXPECT_EQ(plan.frames_recorded, 5u);

  auto stopped = *ValidateAnimationOptions({8, 8, 10}, 2, {.second_duration = 0});
  (void)StepAnimationPlan(stopped, {});
  // The call before used up the single hold frame. From then on a playback that does not run ends
  // the recording, though the same state was accepted during the hold.
  EXPECT_EQ(StepAnimationPlan(stopped, {.playing = false}),
            AnimationStep("The animation export stopped because the view changed."));

  auto endless = *ValidateAnimationOptions({8, 8, 10}, 2, {.second_duration = 0});
  // Sets the counter straight to the limit instead of stepping there. The playback passed next is
  // still running, so only the limit can end this recording.
  endless.frames_recorded = kMaxAnimationFrames;
  EXPECT_EQ(StepAnimationPlan(endless, away),
            AnimationStep("The animation is too long to export. Shorten the scenes' glide and pause times."));
}

// Memory that stb hands out must go back through stbi_image_free. Taking void* lets one deleter
// serve both the pixels and the delays.
struct StbFree {
  void operator()(void* data) const { stbi_image_free(data); }
};

struct DecodedGif {
  int frames = 0;
  // In milliseconds, as stb reports them: ten times the hundredths stored in the GIF.
  std::vector<int> delays_ms;
  bool loops_forever = false;
};

DecodedGif Decode(const std::vector<uint8_t>& gif) {
  int* delays = nullptr;
  int width = 0;
  int height = 0;
  int frames = 0;
  int channels = 0;
  std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_gif_from_memory(gif.data(), static_cast<int>(gif.size()), &delays,
                                                                     &width, &height, &frames, &channels, 4));
  // Takes ownership before the result is checked, so the delays are freed on the failing path too;
  // a null pointer is simply left alone.
  std::unique_ptr<int, StbFree> owned_delays(delays);
  if (!pixels) {
    // Marks the test as failed but does not leave it, so callers get zero frames and must check
    // the count before they use the delays.
    ADD_FAILURE() << "stb refused the GIF: " << stbi_failure_reason();
    return {};
  }
  // The loop count is not among the values stb returns, so it is looked up in the raw bytes. The
  // view needs an explicit size because a GIF contains zero bytes.
  const std::string_view bytes(reinterpret_cast<const char*>(gif.data()), gif.size());
  // The application extension with a loop count of 0: for ever.
  const bool loops = bytes.find(std::string_view("NETSCAPE2.0\x03\x01\x00\x00", 15)) != std::string_view::npos;
  return {frames, std::vector<int>(delays, delays + frames), loops};
}

class AnimationRecorderTest : public HostTest {
 protected:
  // Two scenes, a view from the top and one from the front, gliding 0.2 s and pausing 0.1 s.
  void AddTwoScenes() {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(session_.Apply(application::SetSceneTransitionAction{{.glide_time = 0, .second_duration = 0}}));
    for (const uint32_t view : {1u, 3u}) {
      // The view is set and the session updated before the scene is added, so that each scene
      // keeps a different view.
      ASSERT_TRUE(session_.Apply(application::SetStandardViewAction{view}));
      session_.Update(800, 600, 1.0f);
      ASSERT_TRUE(session_.Apply(application::AddSceneAction{}));
    }
    ASSERT_TRUE(session_.Apply(application::SetSceneTransitionAction{{.glide_time = 0.2, .second_duration = 0.1}}));
  }

  // Frames as the App runs them, each with pixels of its own so that none merges with the last. Returns the frames.
  int Record(AnimationRecorder& recorder, int limit = 1000) {
    int frame = 0;
    // The limit also ends the loop for a recorder that would never stop by itself.
    for (; frame < limit && recorder.IsRecording(); ++frame) {
      // The order is that of a real frame: the recorder moves the playback, the session updates to
      // it, and the capture gets a presentation built after both.
      recorder.Advance();
      session_.Update(800, 600, 1.0f);
      // Four bytes for each of 4x4 pixels, so recordings made with this helper must be 4 by 4. The
      // fill value wraps at 256, frame 37 giving 3, but two successive frames always differ.
      const auto pixels = [frame] { return std::vector<uint8_t>(4 * 4 * 4, static_cast<uint8_t>(frame * 7)); };
      recorder.CaptureFrame(pixels, session_.BuildPresentation());
    }
    return frame;
  }
};

TEST_F(AnimationRecorderTest, TheScenesPlayOnceIntoALoopingGifWithTheModelsTimes) {
  AddTwoScenes();
  AnimationRecorder recorder(session_);
  std::vector<std::vector<uint8_t>> files;
  recorder.Start({4, 4, 30}, [&files](const std::vector<uint8_t>& bytes) { files.push_back(bytes); });
  ASSERT_TRUE(recorder.IsRecording()) << LastError();
  EXPECT_EQ(recorder.GetFrameSize(), (cgmath::Size<int32_t>{4, 4}));
  Record(recorder);
  EXPECT_FALSE(recorder.IsRecording());
  ASSERT_EQ(files.size(), 1u) << LastError();
  EXPECT_FALSE(session_.BuildPresentation().scenes_playing);

  const DecodedGif gif = Decode(files[0]);
  EXPECT_TRUE(gif.loops_forever);
  // Must stop the test here, since the next check reads three delays without looking at the size.
  ASSERT_GE(gif.frames, 3);
  EXPECT_EQ(std::vector<int>(gif.delays_ms.begin(), gif.delays_ms.begin() + 3), (std::vector<int>{30, 40, 30}));
  // Hold 0.1 s, glide 0.2 s, pause 0.1 s, glide back 0.2 s: the playback's time, whatever the frames took here.
  int total_ms = 0;
  for (const int delay : gif.delays_ms) total_ms += delay;
  // The four stretches add up to 600 ms; the bounds allow 100 ms, or three frames at this rate, on
  // either side.
  EXPECT_GE(total_ms, 500);
  EXPECT_LE(total_ms, 700);
}

TEST_F(AnimationRecorderTest, ARecordingStopsWithAMessageAndWritesNothingWhenItCannotGoOn) {
  AddTwoScenes();
  AnimationRecorder recorder(session_);
  int completions = 0;
  const auto count = [&completions](const std::vector<uint8_t>&) { ++completions; };

  recorder.Start({4, 4, 10}, count);
  recorder.Start({4, 4, 10}, count);  // replaces the first, whose completion is never called
  // The hold of 0.1 s is one frame at this rate, so after three frames the scenes are playing and
  // a changed view counts as an interruption.
  Record(recorder, 3);
  ASSERT_TRUE(session_.Apply(application::SetStandardViewAction{0}));  // the user moves the view
  Record(recorder);
  EXPECT_EQ(LastError(), "The animation export stopped because the view changed.");

  recorder.Start({4, 4, 10}, count);
  // A pixel reader that returns an error ends the recording at once, with its text appended to the
  // message.
  recorder.CaptureFrame([] { return std::unexpected<std::string>("lost"); }, session_.BuildPresentation());
  EXPECT_EQ(LastError(), "Could not read the animation frame: lost");
  EXPECT_FALSE(recorder.IsRecording());

  recorder.Start({4, 4, 10}, count);
  Record(recorder, 3);
  ASSERT_TRUE(session_.Apply(application::NewDocumentAction{}));
  // The new document waits for an answer because of the unsaved scenes; only after the answer
  // below does the recorder meet another model.
  ASSERT_TRUE(session_.HasPendingReplacement()) << "the scenes are unsaved changes";
  ASSERT_TRUE(session_.ResolvePendingReplacement(true));
  Record(recorder);
  EXPECT_EQ(LastError(), "The animation export stopped because another model was opened.");
  // Covers all four recordings started so far: the replaced one, the two that were interrupted and
  // the one whose pixels were lost.
  EXPECT_EQ(completions, 0);

  // Options that fail leave the model untouched and start nothing.
  recorder.Start({4, 4, 10}, count);
  // The new document has no scenes, so the same options that worked before are now refused.
  EXPECT_EQ(LastError(), "Add at least two scenes to export an animation.");
  EXPECT_FALSE(recorder.IsRecording());
}

TEST_F(AnimationRecorderTest, TheFileIsReplacedWholeOrTheEarlierOneStays) {
  const std::filesystem::path gif = folder_ / "scenes.gif";
  WriteAnimationTo(session_, gif)({'G', 'I', 'F', '1'});
  EXPECT_EQ(ReadFileToString(gif), "GIF1");
  // A folder that is not empty cannot be replaced by a file, which makes the write fail whatever
  // rights the test runs with.
  std::filesystem::create_directories(folder_ / "taken.gif" / "inside");
  WriteAnimationTo(session_, folder_ / "taken.gif")({'G', 'I', 'F', '2'});
  EXPECT_EQ(LastError(), "Could not write the animation '" + (folder_ / "taken.gif").string() + "'.");
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "taken.gif" / "inside"));
  // Just one error for two writes, so the successful one reported nothing.
  EXPECT_EQ(session_.GetErrorCount(), 1u);
}

// File > Export Animation: the settings are checked before the dialog, the dialog's answer starts the recording.
TEST_F(AnimationRecorderTest, TheRequestChecksTheSettingsAndTheAnswerStartsTheRecording) {
  // Clears the dialogs first, so the result is 1 when this request opened a dialog and 0 when it
  // was refused.
  const auto request = [this](int32_t width) {
    services_.dialogs.clear();
    ApplyAction(context_, application::ExportAnimationAction{width, 4, 10});
    return services_.dialogs.size();
  };
  const auto complete = [this](std::optional<std::filesystem::path> path) {
    CompleteFileDialog(context_, {.kind = gui::FileDialogKind::kExportAnimation, .path = std::move(path)});
  };
  // The size is valid here, so the lack of scenes is what refuses it; once the scenes exist, the
  // width of 1921 is the only fault left.
  EXPECT_EQ(request(4), 0u);
  EXPECT_EQ(LastError(), "Add at least two scenes to export an animation.");
  AddTwoScenes();
  EXPECT_EQ(request(1921), 0u);
  EXPECT_EQ(LastError(), "Animation sizes must be between 1 and 1920 pixels, at 5 to 30 frames per second.");
  EXPECT_FALSE(state_.pending_animation_export);

  ASSERT_EQ(request(4), 1u);
  EXPECT_EQ(services_.dialogs[0].kind, gui::FileDialogKind::kExportAnimation);
  EXPECT_EQ(services_.dialogs[0].defaultName, "Untitled.gif");
  // An answer without a path means the dialog was cancelled, which drops the pending export. The
  // path that follows then has no settings to start with, and a new request is needed.
  complete(std::nullopt);
  EXPECT_FALSE(state_.pending_animation_export);
  complete(folder_ / "nothing pending.gif");
  EXPECT_FALSE(recorder_.IsRecording());

  ASSERT_EQ(request(4), 1u);
  complete(folder_ / "scenes.gif");
  EXPECT_TRUE(recorder_.IsRecording());
  EXPECT_EQ(request(4), 0u) << "a second request while one records";
  // Runs the recorder that the context itself uses, since the dialog's answer started that one;
  // the file is there to read once it has finished.
  Record(recorder_);
  const std::string written = ReadFileToString(folder_ / "scenes.gif");
  EXPECT_TRUE(Decode(std::vector<uint8_t>(written.begin(), written.end())).loops_forever);
  EXPECT_EQ(state_.last_folder, folder_);
}

}  // namespace
}  // namespace app::host_test
