// Records the model's scenes playing as a looping GIF: shows the first scene, holds it for the pause time, plays
// the scenes and stops once the playback is back at the first. While it records, the session's camera animation
// reads a clock that advances one frame interval per captured frame, so the file keeps the model's glide and pause
// times whatever the application's frame rate.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/AnimationPlan.h"
#include "foundation/cgmath/Size.h"
#include "foundation/image/GifEncoder.h"

namespace application {
class DocumentSession;
struct PresentationState;
}  // namespace application

namespace app {

class AnimationRecorder {
 public:
  // Receives the finished file's bytes.
  using Completion = std::function<void(const std::vector<uint8_t>&)>;
  // Reads the frame the App rendered: RGBA rows, top first, at the recording's size, or why it could not.
  using PixelReader = std::function<std::expected<std::vector<uint8_t>, std::string>()>;

  explicit AnimationRecorder(application::DocumentSession& session);
  ~AnimationRecorder();
  AnimationRecorder(const AnimationRecorder&) = delete;
  AnimationRecorder& operator=(const AnimationRecorder&) = delete;

  // Options that fail the check are reported and change nothing; valid ones replace a running recording, whose
  // completion is then never called.
  void Start(const AnimationExportOptions& options, Completion completion);
  [[nodiscard]] bool IsRecording() const { return job_ != nullptr; }
  [[nodiscard]] std::optional<cgmath::Size<int32_t>> GetFrameSize() const;
  // Before the session's update each frame: starts the playback once the hold frames are recorded.
  void Advance();
  // After the frame was rendered offscreen at the recording's size.
  void CaptureFrame(const PixelReader& read_pixels, const application::PresentationState& presentation);
  // Ends the recording without a message and asks the playback to stop.
  void Stop();

 private:
  struct Job {
    AnimationExportPlan plan;
    image::GifEncoder encoder;
    uint64_t model_serial = 0;
    Completion completion;
  };

  void Fail(std::string message);

  application::DocumentSession& session_;
  std::unique_ptr<Job> job_;
};

// The completion of File > Export Animation: replaces the file whole, so a failed write keeps an earlier one;
// reports "Could not write the animation '<path>'." or logs "Wrote animation '<path>'.".
[[nodiscard]] AnimationRecorder::Completion WriteAnimationTo(application::DocumentSession& session,
                                                             std::filesystem::path path);

}  // namespace app
