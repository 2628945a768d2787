// When a recording wants a frame, queuing frames to the writers with back-pressure, the frame records of the
// storyboard and their durations, and dropping the records of frames that failed.
#include <algorithm>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "detail/RecordingData.h"
#include "mcp/Recording.h"

namespace mcp {
namespace {

using nlohmann::json;

// At most this many frames wait for or sit with a writer, and at most this many estimated bytes.
constexpr uint64_t kMaxPendingFrames = 12;
// A frame whose own estimate is over this limit still gets through once nothing else is pending;
// see the wait in CaptureWithEncoder.
constexpr uint64_t kMaxPendingBytes = 1ull << 30;
// A frame's estimate is three times its byte count; larger counts are capped so the product fits.
constexpr uint64_t kEstimateFactor = 3;
constexpr uint64_t kMaxEstimatedCount = std::numeric_limits<uint64_t>::max() / kEstimateFactor;
// A slot falls due this early.
constexpr int64_t kSlotLeadMs = 4;
// Durations are whole multiples of this, and never less than it.
constexpr int64_t kDurationStepMs = 10;

// At least six digits, more when the number needs them.
std::string FrameFileName(uint64_t frame) {
  constexpr size_t kDigits = 6;
  std::string number = std::to_string(frame);
  // Frame 7 becomes frame-000007.png, while 1234567 keeps its seven digits. Names therefore sort
  // as text in frame order only up to frame 999999.
  if (number.size() < kDigits) number.insert(0, kDigits - number.size(), '0');
  return "frame-" + number + ".png";
}

json StateToJson(const InteractionState& state) {
  return {{"active_tool", state.active_tool},
          {"selection_count", state.selection_count},
          {"measurement_text", state.measurement_text},
          {"copy_mode", state.copy_mode},
          {"inference_lock", state.inference_lock}};
}

// Anything below 11, zero and negative values included, becomes 10.
int64_t AtLeastOneStep(int64_t duration) {
  return duration < kDurationStepMs + 1 ? kDurationStepMs : duration;
}

}  // namespace

// Rounds the frame time to the nearest step by adding half a step and cutting the rest: 30 fps
// gives 33 + 5 = 38, so 30, and 60 fps gives 16 + 5 = 21, so 20. An fps of zero or less counts as
// 1, and very high rates end at one step.
int64_t NominalFrameDurationMs(int32_t fps) {
  const int64_t d = 1000 / std::max(fps, 1) + 5;
  return AtLeastOneStep(d - d % kDurationStepMs);
}

// Multiplies before dividing, so that the rounding of one slot does not add up over many: at 30
// fps slots 1, 2 and 3 fall 29, 62 and 96 ms after start. Needs a nonzero status.fps.
int64_t Recording::Data::SlotTime(int64_t slot) const {
  return start + slot * 1000 / status.fps - kSlotLeadMs;
}

// Replaces the last record's provisional duration with the real one. The time since the first
// frame is rounded as a whole and what was already given out is subtracted, so rounding errors
// cancel: frames at 0, 33, 66 and 100 ms get 30, 40 and 30.
void Recording::Data::SettleLastDuration(int64_t now_ms) {
  json& frames = storyboard["frames"];
  if (frames.empty()) return;
  const int64_t rounded =
      AtLeastOneStep((now_ms - first_frame + kDurationStepMs / 2) / kDurationStepMs * kDurationStepMs);
  // Two frames within one step still get 10 ms each, which puts settled_total ahead of the clock;
  // later frames pay it back. With 100 settled, a call at 102 gives 10, and the next at 133 gives
  // 130 - 110 = 20.
  const int64_t duration = AtLeastOneStep(rounded - settled_total);
  frames.back()["duration_ms"] = duration;
  settled_total += duration;
}

// The numbers must be sorted for the binary search, whereas writers append them in the order their
// jobs end. The time of a dropped frame goes to the kept frame before it, or to the first kept one
// if none came before: durations 30, 40, 30 with frames 0 and 2 failed leave one record of 100.
// Afterwards indexes no longer equal frame numbers, so a second call with the same list would drop
// the wrong records.
void Recording::Data::DropFailedFrames(const std::vector<uint64_t>& failed) {
  json& frames = storyboard["frames"];
  json kept = json::array();
  int64_t carried = 0;
  for (uint64_t number = 0; number < frames.size(); ++number) {
    json& record = frames[number];
    const int64_t duration = record["duration_ms"].get<int64_t>();
    if (std::ranges::binary_search(failed, number)) {
      if (kept.empty()) {
        carried += duration;
      } else {
        kept.back()["duration_ms"] = kept.back()["duration_ms"].get<int64_t>() + duration;
      }
      continue;
    }
    if (kept.empty()) record["duration_ms"] = duration + carried;
    kept.push_back(std::move(record));
  }
  frames = std::move(kept);
  status.frames = frames.size();
}

// Input logged since the last frame makes one due at once, whatever the slot.
bool Recording::FrameDue(int64_t now_ms) const {
  const Data& data = *data_;
  if (!data.status.active) return false;
  return data.capture_now || now_ms >= data.SlotTime(data.frame_slot);
}

Recording::Result Recording::Capture(std::vector<uint8_t> png, uint64_t rendered_frame, const InteractionState& state,
                                     int64_t now_ms) {
  // Read before the move below empties the vector.
  const uint64_t size = png.size();
  auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(png));
  Encoder copy = [shared]() -> std::expected<std::vector<uint8_t>, std::string> { return *shared; };
  return CaptureWithEncoder(std::move(copy), size, rendered_frame, state, now_ms);
}

// Queues the frame first and adds its record only then, so a frame that could not be queued leaves
// no record and its number is used again. Blocks while the writers are full, and reports an
// earlier frame's write failure as its own result. Slots already past are skipped, not made up: at
// 30 fps a frame 100 ms after start moves on to slot 4, due at 129 ms.
Recording::Result Recording::CaptureWithEncoder(Encoder encoder, uint64_t byte_count, uint64_t rendered_frame,
                                                const InteractionState& state, int64_t now_ms) {
  Data& data = *data_;
  if (!data.status.active) return std::unexpected(std::string(kNoRecording));
  const uint64_t number = data.status.frames;
  const std::string name = FrameFileName(number);
  std::filesystem::path path = data.directory / name;
  if (!encoder) return std::unexpected("recording frame has no encoder");
  const uint64_t estimate = std::min(byte_count, kMaxEstimatedCount) * kEstimateFactor;

  {
    WriterPool& pool = *data.writer_pool;
    std::unique_lock lock(pool.mutex);
    const auto pending = [&pool] { return pool.queue.size() + pool.in_flight; };
    // The test for nothing pending lets a frame larger than the whole byte limit through alone;
    // without it that frame would wait for ever. A failure also ends the wait, as there is no
    // point in queuing more.
    pool.wake.wait(lock, [&] {
      return !pool.first_error.empty() || pool.out_of_memory || pending() == 0 ||
             (pending() < kMaxPendingFrames && pool.pending_bytes + estimate <= kMaxPendingBytes);
    });
    if (!pool.first_error.empty()) return std::unexpected(pool.first_error);
    if (pool.out_of_memory) return std::unexpected("out of memory writing a recording frame");
    try {
      // A writer that fails records the frame's number without allocating.
      pool.failed.reserve(pool.queued_total + 1);
      pool.queue.push_back(
          {.frame = number, .path = std::move(path), .encoder = std::move(encoder), .estimate = estimate});
    } catch (const std::bad_alloc&) {
      return std::unexpected("out of memory queuing a recording frame");
    }
    // Counted only after the push succeeded, so running out of memory leaves both totals as they
    // were. The writer later subtracts the same estimate under the same lock.
    ++pool.queued_total;
    pool.pending_bytes += estimate;
  }
  data.writer_pool->wake.notify_all();

  json& frames = data.storyboard["frames"];
  if (frames.empty()) {
    data.first_frame = now_ms;
  } else {
    data.SettleLastDuration(now_ms);
  }
  // The nominal duration is provisional until SettleLastDuration overwrites it. The timestamp
  // counts from the start of the recording, but durations count from the first frame.
  json record = {{"caption", data.caption},
                 {"duration_ms", NominalFrameDurationMs(data.status.fps)},
                 {"image", name},
                 {"keys", data.keys},
                 {"label", data.label},
                 {"rendered_frame", rendered_frame},
                 {"state", StateToJson(state)},
                 {"timestamp_ms", now_ms - data.start}};
  if (!data.pointer.is_null()) record["pointer"] = data.pointer;
  frames.push_back(std::move(record));

  while (now_ms >= data.SlotTime(data.frame_slot)) ++data.frame_slot;
  // Cleared only once the record exists, so a failed capture leaves the request standing.
  data.capture_now = false;
  ++data.status.frames;
  return {};
}

}  // namespace mcp
