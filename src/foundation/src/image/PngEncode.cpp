// PNG encoding: each row filtered the way that leaves the smallest sum of bytes, the rows deflated in slices on the
// shared workers and joined into one zlib stream.
#include "foundation/image/PngEncode.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

#include "foundation/parallel/WorkerPool.h"
#include "image/detail/PngWriterLimit.h"

namespace image {
namespace {

// A row of 4-byte pixels must fit the writer's signed 32-bit stride.
constexpr int32_t kWidthLimit = 536'870'912;
// Rows deflated together: enough for the compressor to find the image's repetition, few enough to share out.
constexpr size_t kSliceBytes = size_t{1} << 18;
constexpr int kCompressionLevel = 6;

using Bytes = std::vector<uint8_t>;

uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// One row filtered by `filter` into `out`: 0 none, 1 left, 2 up, 3 average, 4 Paeth. `above` is the row before,
// all zero for the first row.
void ApplyFilter(int filter, const uint8_t* row, const uint8_t* above, size_t row_bytes, uint8_t* out) {
  constexpr size_t kPixel = 4;
  for (size_t i = 0; i < row_bytes; ++i) {
    const int left = i >= kPixel ? row[i - kPixel] : 0;
    const int up = above[i];
    const int corner = i >= kPixel ? above[i - kPixel] : 0;
    int predicted = 0;
    if (filter == 1) predicted = left;
    if (filter == 2) predicted = up;
    if (filter == 3) predicted = (left + up) / 2;
    if (filter == 4) predicted = Paeth(left, up, corner);
    out[i] = static_cast<uint8_t>(row[i] - predicted);
  }
}

// Writes the filter byte and the row filtered by whichever filter leaves the smallest sum of its bytes read as
// signed, the usual guess at what compresses best. `scratch` holds a row.
void FilterRow(const uint8_t* row, const uint8_t* above, size_t row_bytes, uint8_t* out, Bytes& scratch) {
  uint64_t best_cost = UINT64_MAX;
  for (int filter = 0; filter < 5; ++filter) {
    ApplyFilter(filter, row, above, row_bytes, scratch.data());
    uint64_t cost = 0;
    for (size_t i = 0; i < row_bytes; ++i)
      cost += static_cast<uint64_t>(std::abs(int{static_cast<int8_t>(scratch[i])}));
    if (cost < best_cost) {
      best_cost = cost;
      out[0] = static_cast<uint8_t>(filter);
      std::copy_n(scratch.data(), row_bytes, out + 1);
    }
  }
}

// Raw deflate of one slice, ending on a byte boundary; only the last slice closes the stream.
bool DeflateSlice(const uint8_t* data, size_t size, bool last, Bytes& out) {
  z_stream stream{};
  if (deflateInit2(&stream, kCompressionLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out.resize(deflateBound(&stream, size) + 16);
  stream.next_in = data;
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool done = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return done;
}

void AppendBigEndian(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void AppendChunk(Bytes& out, std::string_view type, const Bytes& data) {
  AppendBigEndian(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  AppendBigEndian(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

std::expected<Bytes, std::string> Encode(const ImageBitmap& bitmap) {
  const auto width = static_cast<size_t>(bitmap.width);
  const auto height = static_cast<size_t>(bitmap.height);
  const size_t row_bytes = width * 4;
  const size_t filtered_row = row_bytes + 1;
  const size_t rows_per_slice = std::max<size_t>(1, kSliceBytes / filtered_row);
  const size_t slices = (height + rows_per_slice - 1) / rows_per_slice;

  Bytes filtered(filtered_row * height);
  std::vector<Bytes> deflated(slices);
  std::vector<char> failed(slices, 0);
  parallel::WorkerPool::Shared().Run(slices, [&](size_t slice) {
    const size_t first = slice * rows_per_slice;
    const size_t end = std::min(height, first + rows_per_slice);
    Bytes scratch(row_bytes);
    const Bytes none(first == 0 ? row_bytes : 0);
    for (size_t row = first; row < end; ++row) {
      const uint8_t* pixels = bitmap.pixels.data() + row * row_bytes;
      FilterRow(pixels, row > 0 ? pixels - row_bytes : none.data(), row_bytes, filtered.data() + row * filtered_row,
                scratch);
    }
    const uint8_t* data = filtered.data() + first * filtered_row;
    if (!DeflateSlice(data, (end - first) * filtered_row, slice + 1 == slices, deflated[slice])) failed[slice] = 1;
  });
  if (std::ranges::any_of(failed, [](char f) { return f != 0; })) {
    return std::unexpected("could not encode the image as PNG");
  }

  Bytes header;
  AppendBigEndian(header, static_cast<uint32_t>(width));
  AppendBigEndian(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filters, not interlaced
  Bytes stream{0x78, 0x9C};
  for (const Bytes& piece : deflated) stream.insert(stream.end(), piece.begin(), piece.end());
  uLong adler = adler32(0, nullptr, 0);
  for (size_t offset = 0; offset < filtered.size(); offset += kSliceBytes) {
    const size_t size = std::min(kSliceBytes, filtered.size() - offset);
    adler = adler32(adler, filtered.data() + offset, static_cast<uInt>(size));
  }
  AppendBigEndian(stream, static_cast<uint32_t>(adler));

  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", stream);
  AppendChunk(png, "IEND", {});
  return png;
}

}  // namespace

namespace detail {

bool PngWriterAccepts(int32_t width, int32_t height) {
  constexpr int64_t kFilteredLimit = int64_t{1} << 29;
  return width > 0 && height > 0 && (int64_t{width} * 4 + 1) * int64_t{height} <= kFilteredLimit;
}

}  // namespace detail

std::expected<std::vector<uint8_t>, std::string> EncodePng(const ImageBitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width >= kWidthLimit ||
      bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 4) {
    return std::unexpected("the image has no pixels, or not as many as its size needs");
  }
  if (!detail::PngWriterAccepts(bitmap.width, bitmap.height))
    return std::unexpected("could not encode the image as PNG");
  try {
    return Encode(bitmap);
  } catch (const std::bad_alloc&) {
    return std::unexpected("could not encode the image as PNG");
  }
}

}  // namespace image
