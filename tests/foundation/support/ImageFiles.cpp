// Writers of small image files for the decoding tests.
#include "support/ImageFiles.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <span>

#include "bytes/detail/LittleEndian.h"
#include "foundation/zip/Crc32.h"

namespace testsupport {
namespace {

using bytes::AppendLe16;
using bytes::AppendLe32;

// Keeps only the low 16 bits, which AppendBe32 relies on when it passes its whole value for the
// lower half.
void AppendBe16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void AppendBe32(Bytes& out, uint32_t value) {
  AppendBe16(out, value >> 16);
  AppendBe16(out, value);
}

void AppendText(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Both sums start anew for each call and are reduced at every byte, so they can't overflow. The
// single byte 1 gives a = 2 and b = 2, hence 0x00020002; empty data gives 1.
uint32_t Adler32(const Bytes& data) {
  uint32_t a = 1;
  uint32_t b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// MSB-first bits with JPEG's byte stuffing; the last byte is padded with ones.
class JpegBits {
 public:
  void Put(uint32_t value, int count) {
    for (int bit = count - 1; bit >= 0; --bit) {
      byte_ = static_cast<uint8_t>(byte_ << 1 | ((value >> bit) & 1));
      if (++filled_ == 8) Flush();
    }
  }
  // Padding goes through Put, so a last byte that becomes 0xFF is stuffed too. The buffer is moved
  // out, so call this once, at the end.
  Bytes Finish() {
    while (filled_ != 0) Put(1, 1);
    return std::move(out_);
  }

 private:
  void Flush() {
    out_.push_back(byte_);
    // In entropy-coded data 0xFF starts a marker unless a zero follows it.
    if (byte_ == 0xFF) out_.push_back(0);
    byte_ = 0;
    filled_ = 0;
  }
  Bytes out_;
  uint8_t byte_ = 0;
  int filled_ = 0;
};

// The length field counts its own two bytes but not the marker, so a payload may have at most
// 65533 bytes.
void AppendSegment(Bytes& out, uint8_t marker, const Bytes& payload) {
  out.insert(out.end(), {0xFF, marker});
  AppendBe16(out, static_cast<uint32_t>(payload.size() + 2));
  out.insert(out.end(), payload.begin(), payload.end());
}

// A Huffman table whose symbols are 0, 1, 2, ... assigned to `counts` codes of each length, canonically.
Bytes HuffmanTable(uint8_t table_class, const std::array<uint8_t, 16>& counts) {
  // The high half of this byte is the class, 0 for DC and 1 for AC; the low half is the table's
  // number, here 0.
  Bytes table{static_cast<uint8_t>(table_class << 4)};
  table.insert(table.end(), counts.begin(), counts.end());
  size_t symbols = 0;
  for (uint8_t count : counts) symbols += count;
  for (size_t symbol = 0; symbol < symbols; ++symbol) table.push_back(static_cast<uint8_t>(symbol));
  return table;
}

}  // namespace

Bytes PngStart(const PngHeader& header) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes fields;
  AppendBe32(fields, header.width);
  AppendBe32(fields, header.height);
  // The two zeros are the compression and filter methods, for which PNG defines no other value.
  fields.insert(fields.end(), {header.depth, header.colour_type, 0, 0, header.interlace});
  AppendPngChunk(png, "IHDR", fields);
  return png;
}

void AppendPngChunk(Bytes& png, std::string_view type, const Bytes& data) {
  AppendBe32(png, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so it starts here.
  const size_t start = png.size();
  AppendText(png, type);
  png.insert(png.end(), data.begin(), data.end());
  // PNG chunks carry the same CRC-32 as zip entries.
  AppendBe32(png, zip::Crc32(std::span(png).subspan(start)));
}

Bytes Png(const PngHeader& header, const std::vector<PngChunk>& chunks) {
  Bytes png = PngStart(header);
  for (const PngChunk& chunk : chunks) AppendPngChunk(png, chunk.type, chunk.data);
  return png;
}

Bytes StoredZlib(const Bytes& data) {
  Bytes zlib{0x78, 0x01};
  size_t at = 0;
  // The body runs at least once, so empty data still gets the final block that a deflate stream
  // must end with.
  do {
    // A stored block's length has 16 bits: 70000 bytes become blocks of 65535 and 4465.
    const auto length = static_cast<uint16_t>(std::min<size_t>(data.size() - at, 0xFFFF));
    const bool last = at + length == data.size();
    // Bit 0 marks the final block, and the zero type bits above it mean stored. The lengths start
    // at the next byte boundary, so the block header fills a whole byte.
    zlib.push_back(last ? 1 : 0);
    AppendLe16(zlib, length);
    AppendLe16(zlib, static_cast<uint16_t>(~length));
    zlib.insert(zlib.end(), data.begin() + static_cast<ptrdiff_t>(at),
                data.begin() + static_cast<ptrdiff_t>(at + length));
    at += length;
  } while (at < data.size());
  // The zlib checksum is big-endian, unlike the block lengths before it.
  AppendBe32(zlib, Adler32(data));
  return zlib;
}

Bytes DeflatedZlib(const Bytes& data) {
  // compressBound gives the worst case, so the buffer has room for incompressible data too.
  // compress2 then sets length to the size really used, and the resize drops the rest.
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  Bytes zlib(length);
  compress2(zlib.data(), &length, data.data(), static_cast<uLong>(data.size()), Z_BEST_SPEED);
  zlib.resize(length);
  return zlib;
}

Bytes StoredPng(const PngHeader& header, const Bytes& rows, const std::vector<PngChunk>& before_data) {
  std::vector<PngChunk> chunks = before_data;
  chunks.push_back({"IDAT", StoredZlib(rows)});
  chunks.push_back({"IEND", {}});
  return Png(header, chunks);
}

// The numbers are taken as text, so a test can also write ones that no int holds or that aren't
// numbers at all.
Bytes Pnm(std::string_view magic, std::string_view width, std::string_view height, std::string_view maxval,
          const Bytes& samples) {
  Bytes bytes;
  for (std::string_view part : {magic, std::string_view("\n"), width, std::string_view(" "), height,
                                std::string_view("\n"), maxval, std::string_view("\n")}) {
    AppendText(bytes, part);
  }
  bytes.insert(bytes.end(), samples.begin(), samples.end());
  return bytes;
}

Bytes Pnm(std::string_view magic, int width, int height, const Bytes& samples) {
  return Pnm(magic, std::to_string(width), std::to_string(height), "255", samples);
}

Bytes Bmp(const BmpHeader& header, const Bytes& pixels) {
  // By default the pixels follow the headers, masks and palette directly: 14 + 40 = 54 without
  // masks and palette, 62 with a palette of two entries.
  const uint32_t offset = header.pixel_offset.value_or(
      static_cast<uint32_t>(14 + header.info_size + header.masks.size() + header.palette.size()));
  Bytes bmp{'B', 'M'};
  AppendLe32(bmp, static_cast<uint32_t>(offset + pixels.size()));
  AppendLe32(bmp, 0);  // reserved
  AppendLe32(bmp, offset);
  AppendLe32(bmp, header.info_size);
  AppendLe32(bmp, static_cast<uint32_t>(header.width));
  // A negative height is stored in two's complement, -1 as 0xFFFFFFFF.
  AppendLe32(bmp, static_cast<uint32_t>(header.height));
  AppendLe16(bmp, 1);  // planes
  AppendLe16(bmp, header.bits_per_pixel);
  AppendLe32(bmp, header.compression);
  // 34 bytes are written by now, so info_size must be at least 20 for this to extend the header
  // and not cut it.
  bmp.resize(14 + header.info_size);  // image size, resolution and colour counts left 0
  bmp.insert(bmp.end(), header.masks.begin(), header.masks.end());
  bmp.insert(bmp.end(), header.palette.begin(), header.palette.end());
  // An offset beyond the palette is reached with zeros. A smaller one cuts nothing: the pixels
  // still follow the palette, and only the header field points elsewhere.
  bmp.resize(std::max<size_t>(bmp.size(), offset));
  bmp.insert(bmp.end(), pixels.begin(), pixels.end());
  return bmp;
}

Bytes Tga(const TgaHeader& header, const Bytes& data) {
  // The second byte says whether there is a colour map and follows map_length alone, whatever
  // colour_map holds.
  Bytes tga{0, static_cast<uint8_t>(header.map_length != 0 ? 1 : 0), header.image_type};
  AppendLe16(tga, 0);  // first map entry
  AppendLe16(tga, header.map_length);
  tga.push_back(header.map_entry_bits);
  AppendLe32(tga, 0);  // origin
  AppendLe16(tga, header.width);
  AppendLe16(tga, header.height);
  tga.insert(tga.end(), {header.bits_per_pixel, header.descriptor});
  tga.insert(tga.end(), header.colour_map.begin(), header.colour_map.end());
  tga.insert(tga.end(), data.begin(), data.end());
  return tga;
}

Bytes FlatJpeg(const JpegImage& image) {
  const auto components = static_cast<uint8_t>(image.levels.size());
  Bytes jpeg{0xFF, 0xD8};
  if (image.adobe_transform) {
    Bytes adobe;
    AppendText(adobe, "Adobe");
    AppendBe16(adobe, 100);  // version
    AppendBe32(adobe, 0);    // flags
    adobe.push_back(*image.adobe_transform);
    AppendSegment(jpeg, 0xEE, adobe);
  }
  // One byte for precision and table number, both 0, then 64 divisors of 1, so coefficients are
  // stored unscaled.
  Bytes quantisation(65, 1);
  quantisation[0] = 0;
  AppendSegment(jpeg, 0xDB, quantisation);

  Bytes frame{8};
  AppendBe16(frame, image.height);
  AppendBe16(frame, image.width);
  frame.push_back(components);
  // Component numbers start at 1 and must match those in the scan below. 0x11 means no
  // subsampling, so each component has one block per 8 x 8 pixels.
  for (uint8_t c = 0; c < components; ++c) frame.insert(frame.end(), {static_cast<uint8_t>(c + 1), 0x11, 0});
  AppendSegment(jpeg, 0xC0, frame);
  // The default counts give twelve codes of 4 bits, so the code of category n is the number n
  // itself. The loop below relies on this; other counts are for tests of the table.
  AppendSegment(jpeg, 0xC4, HuffmanTable(0, image.dc_code_counts));
  AppendSegment(jpeg, 0xC4, HuffmanTable(1, {1}));  // end of block only, coded as a single 0 bit

  Bytes scan{components};
  for (uint8_t c = 0; c < components; ++c) scan.insert(scan.end(), {static_cast<uint8_t>(c + 1), 0x00});
  scan.insert(scan.end(), {0, 63, 0});
  AppendSegment(jpeg, 0xDA, scan);

  // Every block holds only its DC term, the same in each block of a component: the first block codes the level
  // (8 * (level - 128) with a quantiser of 1), the others a difference of 0. DC categories are coded in 4 bits.
  JpegBits bits;
  // Partly covered blocks count as whole ones: 9 x 8 pixels need two.
  const size_t blocks = static_cast<size_t>((image.width + 7) / 8) * static_cast<size_t>((image.height + 7) / 8);
  for (size_t block = 0; block < blocks; ++block) {
    for (uint8_t level : image.levels) {
      const int dc = block == 0 ? 8 * (level - 128) : 0;
      // The category is the number of bits in the magnitude. Level 128 gives 0 and no further
      // bits; level 0 gives -1024 and category 11, the highest that occurs and the last symbol of
      // the default table.
      const int category = std::bit_width(static_cast<unsigned>(std::abs(dc)));
      bits.Put(static_cast<uint32_t>(category), 4);
      // JPEG stores a negative difference raised by 2^category - 1, so that its top bit is 0.
      // Level 127 gives -8 in category 4, stored as -8 + 15 = 7, or 0111.
      bits.Put(static_cast<uint32_t>(dc >= 0 ? dc : dc + (1 << category) - 1), category);
      bits.Put(0, 1);  // end of block
    }
  }
  const Bytes entropy = bits.Finish();
  jpeg.insert(jpeg.end(), entropy.begin(), entropy.end());
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  return jpeg;
}

}  // namespace testsupport
