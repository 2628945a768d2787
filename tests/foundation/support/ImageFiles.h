// Image files written byte by byte for the decoding tests, with every header field a hostile file might lie about
// settable.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

struct PngChunk {
  std::string type;
  Bytes data;
};

struct PngHeader {
  uint32_t width = 1;
  uint32_t height = 1;
  uint8_t depth = 8;
  uint8_t colour_type = 0;
  uint8_t interlace = 0;
};

// The signature and the header chunk.
Bytes PngStart(const PngHeader& header);
void AppendPngChunk(Bytes& png, std::string_view type, const Bytes& data);
// The signature, the header chunk and then `chunks` as given.
Bytes Png(const PngHeader& header, const std::vector<PngChunk>& chunks);
// A zlib stream holding `data` in stored (uncompressed) blocks.
Bytes StoredZlib(const Bytes& data);
// A zlib stream holding `data` deflated.
Bytes DeflatedZlib(const Bytes& data);
// A PNG whose filtered rows (each led by its filter byte) sit in one IDAT, stored; `before_data` chunks (PLTE, tRNS)
// come first.
Bytes StoredPng(const PngHeader& header, const Bytes& rows, const std::vector<PngChunk>& before_data = {});

// A binary PNM file ("P5" grey, "P6" RGB) with the given sample bytes, which may be fewer than the header needs.
Bytes Pnm(std::string_view magic, std::string_view width, std::string_view height, std::string_view maxval,
          const Bytes& samples);
Bytes Pnm(std::string_view magic, int width, int height, const Bytes& samples);

struct BmpHeader {
  int32_t width = 1;
  int32_t height = 1;  // negative: rows top to bottom
  uint16_t bits_per_pixel = 24;
  uint32_t info_size = 40;
  uint32_t compression = 0;
  Bytes palette{};                         // 4 bytes per entry: blue, green, red, unused
  Bytes masks{};                           // bit-field masks, after a 40-byte header
  std::optional<uint32_t> pixel_offset{};  // right after the palette when not set
};

// A BMP with an information header (40 bytes or longer).
Bytes Bmp(const BmpHeader& header, const Bytes& pixels);

struct TgaHeader {
  uint8_t image_type = 2;  // 1 colour-mapped, 2 true-colour, 3 grey; +8 run-length encoded
  uint16_t width = 1;
  uint16_t height = 1;
  uint8_t bits_per_pixel = 24;
  uint8_t descriptor = 0x20;  // rows top to bottom
  uint16_t map_length = 0;
  uint8_t map_entry_bits = 0;
  Bytes colour_map{};
};

Bytes Tga(const TgaHeader& header, const Bytes& data);

struct JpegImage {
  uint16_t width = 8;
  uint16_t height = 8;
  // One sample per component (1 grey, 3 YCbCr or RGB, 4 CMYK or YCCK): the whole image is that one colour.
  Bytes levels{};
  // An Adobe marker with this colour transform (0 none, 1 YCbCr, 2 YCCK).
  std::optional<uint8_t> adobe_transform{};
  // The DC table's count of codes of each length 1..16; its symbols are 0, 1, 2, ... in order.
  std::array<uint8_t, 16> dc_code_counts{0, 0, 0, 12};
};

// A baseline JPEG of one flat colour, quantised by 1 so that each level decodes exactly.
Bytes FlatJpeg(const JpegImage& image);

}  // namespace testsupport
