// JPEG through libjpeg-turbo: grey, YCbCr and RGB come out as RGBA from the library; CMYK and YCCK come out as CMYK and
// are converted here.
#include <csetjmp>
#include <cstdio>

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "image/detail/ImageCodec.h"

namespace image::detail {
namespace {

// Real encoders write a handful of scans; many more mean a file made to cost a full pass over the image each.
constexpr int kMaxScans = 100;

struct JpegErrors {
  jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to the whole
  std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// libjpeg patches over missing or broken entropy-coded data with zeros and only warns; such a file is refused, or a
// few bytes could stand for a whole image.
void OnJpegMessage(j_common_ptr info, int level) {
  if (level != -1) return;  // trace messages
  switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
      OnJpegError(info);
    default:
      return;
  }
}

void OnJpegOutput(j_common_ptr) {}

[[noreturn]] void Fail(jpeg_decompress_struct& info) {
  OnJpegError(reinterpret_cast<j_common_ptr>(&info));
}

void LimitScans(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) OnJpegError(info);
}

// Owns libjpeg's decompressor and destroys it however decoding ended.
class JpegReader {
 public:
  JpegReader() {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = OnJpegError;
    errors_.manager.emit_message = OnJpegMessage;
    errors_.manager.output_message = OnJpegOutput;
    progress_.progress_monitor = LimitScans;
  }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;
  // Safe before creation too: libjpeg frees only what it allocated.
  ~JpegReader() { jpeg_destroy_decompress(&info_); }

  jpeg_decompress_struct& info() { return info_; }

  // Runs `step`, which calls libjpeg; false when libjpeg reported an error. A longjmp skips destructors, so `step` must
  // not own anything that needs destroying.
  template <typename Step>
  bool RunGuarded(Step&& step) {
    if (setjmp(errors_.jump) != 0) return false;
    step();
    return true;
  }

  // Creates the decompressor over `bytes` and reads the markers up to the first scan. Only inside RunGuarded.
  void ReadHeader(std::span<const uint8_t> bytes) {
    jpeg_create_decompress(&info_);
    info_.progress = &progress_;  // creation clears it
    jpeg_mem_src(&info_, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info_, TRUE);
  }

 private:
  jpeg_decompress_struct info_{};
  JpegErrors errors_{};
  jpeg_progress_mgr progress_{};
};

std::optional<ImageSize> ReadJpegSize(std::span<const uint8_t> bytes) {
  JpegReader reader;
  if (!reader.RunGuarded([&] { reader.ReadHeader(bytes); })) return std::nullopt;
  return ImageSize{static_cast<int32_t>(reader.info().image_width), static_cast<int32_t>(reader.info().image_height)};
}

bool IsCmyk(J_COLOR_SPACE space) {
  return space == JCS_CMYK || space == JCS_YCCK;
}

// Adobe's writers store CMYK inverted (255 is no ink), as does every YCCK file once libjpeg has turned it into CMYK;
// other writers store ink amounts.
void CmykToRgba(std::vector<uint8_t>& pixels, bool inverted) {
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const unsigned black = inverted ? pixels[i + 3] : 255 - pixels[i + 3];
    for (size_t c = 0; c < 3; ++c) {
      const unsigned ink = inverted ? pixels[i + c] : 255 - pixels[i + c];
      pixels[i + c] = static_cast<uint8_t>((ink * black + 127) / 255);
    }
    pixels[i + 3] = 255;
  }
}

std::optional<ImageBitmap> DecodeJpeg(std::span<const uint8_t> bytes) {
  JpegReader reader;
  jpeg_decompress_struct& info = reader.info();
  ImageBitmap bitmap;
  const bool decoded = reader.RunGuarded([&] {
    reader.ReadHeader(bytes);
    info.out_color_space = IsCmyk(info.jpeg_color_space) ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (info.output_width != info.image_width || info.output_height != info.image_height ||
        info.output_components != 4) {
      Fail(info);
    }

    bitmap.width = static_cast<int32_t>(info.output_width);
    bitmap.height = static_cast<int32_t>(info.output_height);
    const size_t row_bytes = static_cast<size_t>(info.output_width) * 4;
    bitmap.pixels.resize(row_bytes * info.output_height);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = bitmap.pixels.data() + row_bytes * info.output_scanline;
      if (jpeg_read_scanlines(&info, &row, 1) != 1) Fail(info);
    }
  });
  if (!decoded) return std::nullopt;
  if (IsCmyk(info.jpeg_color_space)) CmykToRgba(bitmap.pixels, info.saw_Adobe_marker != 0);
  return bitmap;
}

}  // namespace

const ImageCodec kJpegCodec{ReadJpegSize, DecodeJpeg};

}  // namespace image::detail
