// Recording the model's scenes as a looping GIF on a clock that advances one frame interval per frame.
#include "app/AnimationRecorder.h"

#include <spdlog/spdlog.h>

#include <utility>

#include "app/PathText.h"
#include "application/presentation/PresentationState.h"
#include "application/session/DocumentSession.h"
#include "foundation/files/AtomicFile.h"
#include "model/Model.h"

namespace app {
namespace {

constexpr const char* kAnotherModel = "The animation export stopped because another model was opened.";

}  // namespace

AnimationRecorder::AnimationRecorder(application::DocumentSession& session) : session_(session) {}

AnimationRecorder::~AnimationRecorder() {
  // The session may outlive the recorder: give it back its own clock.
  session_.SetClock({});
}

// Refused options leave a running job as it was; accepted ones replace it, and the replaced job's
// completion is never called.
void AnimationRecorder::Start(const AnimationExportOptions& options, Completion completion) {
  const model::Model& model = session_.GetModel();
  auto plan = ValidateAnimationOptions(options, model.GetScenes().size(), model.GetSceneTransition());
  if (!plan) {
    session_.ReportError(std::move(plan.error()));
    return;
  }
  job_ = std::make_unique<Job>(
      Job{.plan = *plan,
          .encoder = image::GifEncoder(static_cast<uint32_t>(plan->width), static_cast<uint32_t>(plan->height)),
          .model_serial = model.GetSerial(),
          .completion = std::move(completion)});
  // The clock stays installed after a job ends and then reads real time, so Stop need not remove
  // it.
  session_.SetClock([this] { return job_ ? job_->plan.Now() : std::chrono::steady_clock::now(); });
  // Comes after the clock is set, so playback runs on recorded time from the start. The zero glide
  // asks for the first scene without a transition before the hold is captured.
  auto shown = session_.Apply(application::ShowSceneAction{.scene = 0, .glide_seconds = 0.0});
  if (!shown) Fail(std::move(shown.error().message));
}

std::optional<cgmath::Size<int32_t>> AnimationRecorder::GetFrameSize() const {
  if (!job_) return std::nullopt;
  return cgmath::Size<int32_t>{job_->plan.width, job_->plan.height};
}

void AnimationRecorder::Advance() {
  if (!job_) return;
  if (session_.GetModel().GetSerial() != job_->model_serial) return Fail(kAnotherModel);
  // Equality starts playback once: with a hold of 60, frames 0 to 59 show the resting scene and
  // playback starts before frame 60. Each captured frame then moves the count on.
  if (job_->plan.frames_recorded != job_->plan.hold_frames) return;
  auto playing = session_.Apply(application::PlayScenesAction{});
  if (!playing) Fail(std::move(playing.error().message));
}

void AnimationRecorder::CaptureFrame(const PixelReader& read_pixels,
                                     const application::PresentationState& presentation) {
  if (!job_) return;
  // Checked again because the session updates between Advance and this call, and the model may
  // have changed.
  if (presentation.model_serial != job_->model_serial) return Fail(kAnotherModel);
  auto pixels = read_pixels();
  if (!pixels) return Fail("Could not read the animation frame: " + pixels.error());
  // Besides choosing the outcome, this step sets the frame's delay and raises the count, which
  // moves the session's clock for the next frame.
  const AnimationStep step = StepAnimationPlan(job_->plan, {.playing = presentation.scenes_playing,
                                                            .gliding = presentation.camera_gliding,
                                                            .scene = presentation.playback_scene});
  if (const auto* error = std::get_if<std::string>(&step)) return Fail(*error);
  if (std::holds_alternative<AnimationFinished>(step)) {
    auto bytes = job_->encoder.Finish();
    // Moved out first because Stop destroys the job that holds it. The completion therefore runs
    // with no recording active.
    Completion completion = std::move(job_->completion);
    Stop();
    if (!bytes) return session_.ReportError(std::move(bytes.error()));
    if (completion) completion(*bytes);
    return;
  }
  auto added = job_->encoder.AddFrame(*pixels, job_->plan.frame_delay);
  if (!added) Fail(std::move(added.error()));
}

void AnimationRecorder::Stop() {
  // Dropping the job first puts the session back on real time before the scenes stop. Frames
  // encoded so far are discarded.
  job_.reset();
  (void)session_.Apply(application::StopScenesAction{});
}

// The message is taken by value, so it survives the destruction of the job in Stop.
void AnimationRecorder::Fail(std::string message) {
  Stop();
  session_.ReportError(std::move(message));
}

AnimationRecorder::Completion WriteAnimationTo(application::DocumentSession& session, std::filesystem::path path) {
  // The session is held by reference and must outlive the returned function; the path is owned by
  // it.
  return [&session, path = std::move(path)](const std::vector<uint8_t>& bytes) {
    const std::string shown = PathToUtf8(path);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!files::ReplaceFileAtomically(path, text)) {
      session.ReportError("Could not write the animation '" + shown + "'.");
      return;
    }
    spdlog::info("Wrote animation '{}'.", shown);
  };
}

}  // namespace app
