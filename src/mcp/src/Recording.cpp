// Starting, marking and stopping a recording, its status, and the storyboard written at the stop.
#include "mcp/Recording.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

#include "detail/RecordingData.h"
#include "foundation/files/AtomicFile.h"

namespace mcp {
namespace {

using nlohmann::json;

constexpr std::string_view kDefaultTitle = "QUARVEL / EXPLAINER";
constexpr int32_t kMinimumStoryboardWidth = 480;

json CameraToJson(const camera::Camera& camera) {
  const auto triple = [](const auto& v) { return json::array({v.x, v.y, v.z}); };
  return {{"eye", triple(camera.Eye())},
          {"target", triple(camera.Target())},
          {"up", triple(camera.Up())},
          {"fieldOfView", camera.FieldOfView()},
          {"perspective", camera.IsPerspective()}};
}

// The width is raised to the minimum while capture_size keeps the real one: a capture 320 wide
// gets a width of 480. Frames and markers start as empty arrays, so they are present in the file
// even if nothing is ever added.
json StartStoryboard(const ToolRequest& request, cgmath::Size<int> size, const camera::Camera& camera,
                     bool include_interface, std::string build) {
  return {{"title", request.title.empty() ? std::string(kDefaultTitle) : request.title},
          {"width", std::max(size.width, kMinimumStoryboardWidth)},
          {"capture_size", {{"width", size.width}, {"height", size.height}}},
          {"view_height", size.height},
          {"fps", request.fps},
          {"include_interface", include_interface},
          {"build", std::move(build)},
          {"frames", json::array()},
          {"markers", json::array()},
          {"camera", CameraToJson(camera)}};
}

void AppendError(std::string& error, std::string_view text) {
  if (!error.empty()) error += "; ";
  error += text;
}

// Absolute against the working directory, dot segments resolved, without a trailing separator.
std::expected<std::filesystem::path, std::string> ResolveDirectory(std::string_view text) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(text), error);
  if (error) return std::unexpected("could not resolve recording directory: " + error.message());
  absolute = absolute.lexically_normal();
  // "out/run/" normalizes to a path with an empty file name, and its parent is "out/run". A bare
  // root has no relative part and is left alone.
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  return absolute;
}

// Creates the parents as needed and the directory itself, which must be new.
bool CreateNewDirectory(const std::filesystem::path& directory) {
  std::error_code error;
  if (directory.has_parent_path()) {
    // The return value is false when the parents already exist, so only the error code tells a
    // failure.
    std::filesystem::create_directories(directory.parent_path(), error);
    if (error) return false;
  }
  // Returns false without an error when the directory is already there. That is how an earlier
  // recording is kept from being overwritten.
  return std::filesystem::create_directory(directory, error) && !error;
}

}  // namespace

std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Going through u8string makes the path read the bytes as UTF-8 and not in the platform's narrow
// encoding.
std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

Recording::Data::~Data() {
  // Destroys the pool ahead of the other members, whatever their declaration order, so that they
  // still exist while it shuts down.
  writer_pool.reset();
}

// data_ is never null, so the other methods can read the status before any recording has been
// started.
Recording::Recording() : data_(std::make_unique<Data>()) {}

Recording::~Recording() = default;

bool Recording::IsActive() const {
  return data_->status.active;
}

// Builds the new recording in local objects and swaps it in at the very end. A failed start
// therefore leaves the previous recording's status readable, though the new directory may already
// exist on disk.
Recording::Result Recording::Start(const ToolRequest& request, cgmath::Size<int> size, const camera::Camera& camera,
                                   bool include_interface, std::string build, int64_t now_ms) {
  if (IsActive()) return std::unexpected("a recording is already active");
  if (request.fps < 1 || request.fps > 60 || size.width <= 0 || size.height <= 0) {
    return std::unexpected("recording requires valid dimensions and FPS from 1 to 60");
  }
  std::unique_ptr<WriterPool> pool;
  try {
    // The writers come before the directory, so failing to start them leaves nothing on disk that
    // would block a second try with the same path.
    pool = std::make_unique<WriterPool>();
  } catch (const std::exception& failure) {
    return std::unexpected(std::string("could not start recording frame writers: ") + failure.what());
  }
  auto directory = ResolveDirectory(request.output_directory);
  if (!directory) return std::unexpected(directory.error());
  if (!CreateNewDirectory(*directory)) {
    return std::unexpected("recording requires a new output directory: " + PathToUtf8(*directory));
  }

  auto data = std::make_unique<Data>();
  data->directory = *directory;
  data->status = {.active = true,
                  .output_directory = PathToUtf8(*directory),
                  .storyboard = PathToUtf8(*directory / "storyboard.json"),
                  .input_log = PathToUtf8(*directory / "inputs.jsonl"),
                  .frames = 0,
                  .duration_ms = 0,
                  .fps = request.fps,
                  .error = {}};
  data->input_log.open(*directory / "inputs.jsonl", std::ios::binary | std::ios::trunc);
  if (!data->input_log.is_open()) return std::unexpected("could not open recording input log");
  data->storyboard = StartStoryboard(request, size, camera, include_interface, std::move(build));
  data->writer_pool = std::move(pool);
  data->start = now_ms;
  data->capture_now = true;
  // Replaces the finished recording's data, and its status and storyboard go with it.
  data_ = std::move(data);
  return {};
}

// Sets the caption and label that hold from now on and adds a marker. Its time counts from the
// start: with a start at 5000 and a mark at 7500, the timestamp is 2500.
Recording::Result Recording::Mark(const ToolRequest& request, int64_t now_ms) {
  Data& data = *data_;
  if (!data.status.active) return std::unexpected(std::string(kNoRecording));
  data.caption = request.caption;
  data.label = request.label;
  if (request.clear_keys) data.keys.clear();
  // Keeps the pointer's other fields but turns its kind back into a plain move, so a press from
  // before the mark is not carried past it.
  if (!data.pointer.is_null()) data.pointer["kind"] = "mouse_move";
  data.storyboard["markers"].push_back({{"timestamp_ms", now_ms - data.start},
                                        {"caption", request.caption},
                                        {"label", request.label},
                                        {"duration_ms", request.duration_ms}});
  data.capture_now = true;
  return {};
}

// Waits for the frame writers, corrects the frame list, then closes the log and writes the
// storyboard. An error can be returned even though the files were written, namely when a frame
// failed.
Recording::Result Recording::Stop(int64_t now_ms) {
  Data& data = *data_;
  if (!data.status.active) return std::unexpected(std::string(kNoRecording));

  std::vector<uint64_t> failed;
  std::string frame_error;
  {
    WriterPool& pool = *data.writer_pool;
    std::unique_lock lock(pool.mutex);
    // An empty queue is not enough, since a frame taken off it may still be being written;
    // in_flight covers that gap.
    pool.wake.wait(lock, [&pool] { return pool.queue.empty() && pool.in_flight == 0; });
    failed = pool.failed;
    if (!pool.first_error.empty()) {
      frame_error = pool.first_error;
    } else if (pool.out_of_memory) {
      frame_error = "out of memory writing a recording frame";
    }
  }
  std::ranges::sort(failed);
  // The same text may already be in the status, so it is added only when missing.
  if (!frame_error.empty() && !data.status.error.contains(frame_error)) AppendError(data.status.error, frame_error);

  // The last frame's duration is settled while the frame list is still whole, before failed frames
  // are taken out.
  data.SettleLastDuration(now_ms);
  if (!failed.empty()) data.DropFailedFrames(failed);
  data.status.duration_ms = now_ms - data.start;
  data.storyboard["duration_ms"] = data.status.duration_ms;
  // Copied before the file is written, so an error in writing the storyboard itself shows only in
  // the status and the returned text.
  data.storyboard["error"] = data.status.error;

  // Closing flushes what is buffered and sets the stream's fail bit if that goes wrong, so fail()
  // is meaningful only after this.
  data.input_log.close();
  // The storyboard replaces nothing, but a crash while it is written must leave either the whole file or none.
  const std::string text = data.storyboard.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  const bool written = files::ReplaceFileAtomically(data.directory / "storyboard.json", text).has_value();
  // Cleared even when the write failed, so a new recording can be started afterwards.
  data.status.active = false;

  if (!written || data.input_log.fail()) {
    AppendError(data.status.error, "could not finalize recording artifacts");
    return std::unexpected(data.status.error);
  }
  if (!frame_error.empty()) return std::unexpected(data.status.error);
  return {};
}

void Recording::SetError(std::string error) {
  data_->status.error = std::move(error);
}

RecordingStatus Recording::GetStatus(int64_t now_ms) const {
  RecordingStatus status = data_->status;
  // The duration runs on while recording; after a stop, the value that Stop stored is returned.
  if (status.active) status.duration_ms = now_ms - data_->start;
  return status;
}

}  // namespace mcp
