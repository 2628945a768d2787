// GIF89a stream layout: header, looping extension, one control extension, descriptor, palette and LZW data per frame.
#include "foundation/image/GifEncoder.h"

#include <algorithm>
#include <initializer_list>

#include "bytes/detail/LittleEndian.h"
#include "image/detail/GifLzw.h"
#include "image/detail/GifPalette.h"

namespace image {
namespace {

using bytes::AppendLe16;

constexpr uint32_t kMaxSide = 65535;
constexpr int64_t kMaxDelay = 65535;
constexpr size_t kMaxSubBlock = 255;

void AppendBytes(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Cuts the data into runs of a length byte and up to 255 bytes, closed by a zero length: 600 bytes
// become 255, 255 and 90, then 0x00. Empty data leaves just the terminator.
void AppendSubBlocks(std::vector<uint8_t>& out, std::span<const uint8_t> data) {
  for (size_t offset = 0; offset < data.size(); offset += kMaxSubBlock) {
    const size_t length = std::min(kMaxSubBlock, data.size() - offset);
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(offset),
               data.begin() + static_cast<ptrdiff_t>(offset + length));
  }
  out.push_back(0x00);
}

}  // namespace

// A size outside 1 to 65535 is not refused here, though the casts cut it to 16 bits. AddFrame then
// rejects every frame, so Finish finds none and returns an error instead of a stream.
GifEncoder::GifEncoder(uint32_t width, uint32_t height) : width_(width), height_(height) {
  AppendBytes(output_, {'G', 'I', 'F', '8', '9', 'a'});
  AppendLe16(output_, static_cast<uint16_t>(width_));
  AppendLe16(output_, static_cast<uint16_t>(height_));
  AppendBytes(output_, {0x70, 0x00, 0x00});  // no global colour table, 8-bit colour resolution

  const char application[] = "NETSCAPE2.0";
  AppendBytes(output_, {0x21, 0xFF, 0x0B});
  // Copies 11 characters, matching the 0x0B length byte before them and leaving out the literal's
  // NUL.
  output_.insert(output_.end(), application, application + 11);
  AppendBytes(output_, {0x03, 0x01});
  AppendLe16(output_, 0);  // loop forever
  output_.push_back(0x00);
}

// Holds the newest frame back instead of writing it, since its delay precedes its pixels in the
// stream and may still grow. A differing frame or Finish writes it out.
std::expected<void, std::string> GifEncoder::AddFrame(std::span<const uint8_t> rgba, int32_t delay) {
  if (finished_) return std::unexpected("The animation is already finished");
  if (width_ < 1 || width_ > kMaxSide || height_ < 1 || height_ > kMaxSide ||
      rgba.size() != uint64_t{width_} * uint64_t{height_} * 4) {
    return std::unexpected("GIF frame pixels do not match the animation size");
  }
  const int64_t frame_delay = std::max(delay, 0);
  // The size check above makes both buffers equally long, so one end iterator is enough. Identical
  // frames with delays 5 and 7 become one frame with delay 12.
  if (!pending_frame_.empty() && std::equal(rgba.begin(), rgba.end(), pending_frame_.begin())) {
    pending_delay_ += frame_delay;
    return {};
  }
  WritePendingFrame();
  pending_frame_.assign(rgba.begin(), rgba.end());
  pending_delay_ = frame_delay;
  return {};
}

std::expected<std::vector<uint8_t>, std::string> GifEncoder::Finish() {
  if (finished_) return std::unexpected("The animation is already finished");
  if (pending_frame_.empty()) return std::unexpected("The animation has no frames");
  WritePendingFrame();
  finished_ = true;
  output_.push_back(0x3B);
  return std::move(output_);
}

void GifEncoder::WritePendingFrame() {
  if (pending_frame_.empty()) return;
  const detail::GifPalette palette = detail::BuildGifPalette(pending_frame_);

  // Graphic control extension: disposal 1 (keep the frame), no transparency.
  AppendBytes(output_, {0x21, 0xF9, 0x04, 0x04});
  // The sum is kept in 64 bits and capped only here, because the field holds 16; any delay beyond
  // 65535 is dropped.
  AppendLe16(output_, static_cast<uint16_t>(std::min(pending_delay_, kMaxDelay)));
  AppendBytes(output_, {0x00, 0x00});

  // Image descriptor: the whole screen, a local table of 256 entries, not interlaced.
  output_.push_back(0x2C);
  AppendLe16(output_, 0);
  AppendLe16(output_, 0);
  AppendLe16(output_, static_cast<uint16_t>(width_));
  AppendLe16(output_, static_cast<uint16_t>(height_));
  // The top bit announces a local table and the low three bits, 7, give its size: 2^(7+1) = 256
  // entries, or 768 bytes.
  output_.push_back(0x87);
  output_.insert(output_.end(), palette.colours.begin(), palette.colours.end());

  output_.push_back(0x08);  // LZW minimum code size
  AppendSubBlocks(output_, detail::CompressGifIndices(palette.indices));

  // An empty buffer means no frame is waiting, which AddFrame, Finish and this method all test.
  pending_frame_.clear();
  pending_delay_ = 0;
}

}  // namespace image
