// GIF, first frame only, decoded by stb_image once the blocks up to the end of that frame's data are checked here.
#include "image/detail/ByteCursor.h"
#include "image/detail/ImageCodec.h"
#include "image/detail/StbDecode.h"

namespace image::detail {
namespace {

constexpr uint32_t kExtensionIntroducer = 0x21;
constexpr uint32_t kImageSeparator = 0x2C;
constexpr uint32_t kGraphicControlLabel = 0xF9;
constexpr uint32_t kGraphicControlSize = 4;
constexpr uint32_t kHasColourTable = 0x80;

// Logical screen width and height after the 6-byte signature, which the codec was chosen by.
std::optional<ImageSize> ReadGifSize(std::span<const uint8_t> bytes) {
  ByteCursor in(bytes, 6);
  const uint32_t width = in.U16Le();
  const uint32_t height = in.U16Le();
  if (!in.ok() || width == 0 || height == 0) return std::nullopt;
  return ImageSize{static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

void SkipColourTable(ByteCursor& in, uint32_t flags) {
  if ((flags & kHasColourTable) != 0) in.Skip(3 * (uint64_t{2} << (flags & 7)));
}

// A chain of length-prefixed sub-blocks up to and including its empty terminator.
void SkipSubBlocks(ByteCursor& in) {
  for (uint32_t length = in.U8(); in.ok() && length != 0; length = in.U8()) in.Skip(length);
}

// Walks the blocks the way stb_image does up to the end of the first frame's compressed data. stb_image reads zeros
// past the end and takes a missing frame end for a finished one, so a cut file would otherwise decode.
bool FirstFrameComplete(std::span<const uint8_t> bytes) {
  ByteCursor in(bytes, 10);
  const uint32_t screen_flags = in.U8();
  in.Skip(2);  // background index, aspect ratio
  SkipColourTable(in, screen_flags);
  while (in.ok()) {
    const uint32_t block = in.U8();
    if (block == kImageSeparator) {
      in.Skip(8);  // position and size, which stb_image checks against the screen
      SkipColourTable(in, in.U8());
      in.Skip(1);  // LZW minimum code size
      SkipSubBlocks(in);
      return in.ok();
    }
    if (block != kExtensionIntroducer) return false;
    if (in.U8() == kGraphicControlLabel) {
      // stb_image reads one of any other size as a bare block, out of step with the sub-blocks that follow.
      if (in.U8() != kGraphicControlSize) return false;
      in.Skip(kGraphicControlSize);
    }
    SkipSubBlocks(in);
  }
  return false;
}

std::optional<ImageBitmap> DecodeGif(std::span<const uint8_t> bytes) {
  if (!FirstFrameComplete(bytes)) return std::nullopt;
  return DecodeWithStb(bytes);
}

}  // namespace

const ImageCodec kGifCodec{ReadGifSize, DecodeGif};

}  // namespace image::detail
